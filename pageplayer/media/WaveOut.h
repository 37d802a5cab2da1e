#pragma once
// The wave-out device: caller-owned buffers are prepared on a device, queued, and played in the
// order queued, back to back. Every buffer that has been played, or that a reset or close gave
// back, is reported to the receiver as a TWaveDoneEvent posted to it, so it arrives on the
// receiver's thread from its event loop, never on the audio thread and never inside a device call.
// Every operation is called on the thread that opened the device; a device that cannot be opened
// is silent, never an exception.

#include "pageplayer/media/AudioStream.h"

#include <QEvent>
#include <QPointer>

#include <SDL_audio.h>

#include <cstdint>
#include <memory>

class QSocketNotifier;

enum TWaveHeaderFlag : uint32_t {
    whDone = 0x01,      // given back by the device
    whPrepared = 0x02,
    whInQueue = 0x10,   // written and not yet given back
};

// One buffer. Data, Length and User are the caller's; the rest is the device's.
struct TWaveHeader {
    void* Data = nullptr;
    uint32_t Length = 0;
    uint32_t Flags = 0;
    void* User = nullptr;
    // The generation of the device the buffer is prepared on (0 when unprepared): a buffer that
    // comes back from a device closed meanwhile is told apart from one of the open device by it.
    uint64_t Device = 0;
    uint32_t Played = 0;
    TWaveHeader* Next = nullptr;
};

// "This buffer is back": Device is the generation of the device that gave it back.
class TWaveDoneEvent : public QEvent {
public:
    TWaveDoneEvent(TWaveHeader* header, uint64_t device);
    static QEvent::Type EventType();

    TWaveHeader* const Header;
    const uint64_t Device;
};

// Formats a device opens with: PCM, 8-bit unsigned or 16-bit signed, one or two channels, a rate a
// converter can follow (an absurd rate would overflow the audio back end or stall its thread).
bool IsPlayableWaveFormat(const TWaveFormat& format);
constexpr uint32_t MinWaveRate = 100;
constexpr uint32_t MaxWaveRate = 1000000;

class TWaveOut {
public:
    TWaveOut();
    ~TWaveOut();
    TWaveOut(const TWaveOut&) = delete;
    TWaveOut& operator=(const TWaveOut&) = delete;

    // Opens the default output device playing; a device already open is closed first. The
    // receiver (may be null: then nothing is reported) must live on the calling thread.
    bool Open(const TWaveFormat& format, QObject* receiver);
    bool IsOpen() const { return FDevice != 0; }
    // Unique for every successful Open in the process; 0 while closed.
    uint64_t Generation() const { return FGeneration; }

    bool Prepare(TWaveHeader& header);
    // Fails while the buffer is queued, or when it is not prepared on this device.
    bool Unprepare(TWaveHeader& header);
    // Queues a buffer prepared on this device and not queued already.
    bool Write(TWaveHeader& header);
    // Queued buffers wait, the one playing keeps its place; Restart plays on.
    void Pause();
    void Restart();
    // Stops at once: every queued buffer comes back now, each with its own report.
    void Reset();
    // Resets, then closes.
    void Close();

private:
    static void SDLCALL Mix(void* self, Uint8* stream, int length);
    void Fill(Uint8* stream, int length);
    // Reports the buffers the audio thread has finished.
    void CollectPlayed();
    void GiveBack(TWaveHeader* list);

    SDL_AudioDeviceID FDevice = 0;
    uint64_t FGeneration = 0;
    QPointer<QObject> FReceiver;
    Uint8 FSilence = 0;
    // Wakes the owning thread from the audio thread without allocating or waiting.
    int FWakeFd = -1;
    std::unique_ptr<QSocketNotifier> FWakeNotifier;
    // Both lists are guarded by the device's lock, which SDL holds around Mix.
    TWaveHeader* FQueueHead = nullptr;
    TWaveHeader* FQueueTail = nullptr;
    TWaveHeader* FPlayedHead = nullptr;
    TWaveHeader* FPlayedTail = nullptr;
};
