#include "pageplayer/media/WaveOut.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The audio subsystem is started once and kept: starting it per device would reconnect to the
// sound server for every film played, and our reference keeps it alive while other parts of the
// program start and stop it.
bool StartAudio() {
    static std::mutex lock;
    static bool started = false;
    std::lock_guard guard(lock);
    if (!started)
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started;
}

// Device periods of 16 to 32 ms (longer only below 1 kHz): short enough to stop at once and to
// close without a wait, long enough not to underrun.
Uint16 PeriodSamples(uint32_t rate) {
    uint32_t samples = 4096;
    while (samples > 32 && samples > rate / 32)
        samples /= 2;
    return Uint16(samples);
}

std::atomic<uint64_t> LastGeneration{0};

}  // namespace

TWaveDoneEvent::TWaveDoneEvent(TWaveHeader* header, uint64_t device)
    : QEvent(EventType()), Header(header), Device(device) {}

QEvent::Type TWaveDoneEvent::EventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool IsPlayableWaveFormat(const TWaveFormat& format) {
    return format.FormatTag == 1 && (format.BitsPerSample == 8 || format.BitsPerSample == 16) &&
           (format.Channels == 1 || format.Channels == 2) && format.SamplesPerSec >= MinWaveRate &&
           format.SamplesPerSec <= MaxWaveRate;
}

TWaveOut::TWaveOut() = default;
TWaveOut::~TWaveOut() { Close(); }

bool TWaveOut::Open(const TWaveFormat& format, QObject* receiver) {
    Close();
    if (!IsPlayableWaveFormat(format) || !StartAudio())
        return false;
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
        return false;

    SDL_AudioSpec wanted{};
    wanted.freq = int(format.SamplesPerSec);
    wanted.format = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = Uint8(format.Channels);
    wanted.samples = PeriodSamples(format.SamplesPerSec);
    wanted.callback = &TWaveOut::Mix;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so Mix sees our format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        close(wakeFd);
        return false;
    }
    FDevice = device;
    FGeneration = ++LastGeneration;
    FReceiver = receiver;
    FSilence = obtained.silence;
    FWakeFd = wakeFd;
    FWakeNotifier = std::make_unique<QSocketNotifier>(wakeFd, QSocketNotifier::Read);
    QObject::connect(FWakeNotifier.get(), &QSocketNotifier::activated, FWakeNotifier.get(),
                     [this] { CollectPlayed(); });
    // A wave-out device plays from the start; an empty queue is silence.
    SDL_PauseAudioDevice(FDevice, 0);
    return true;
}

bool TWaveOut::Prepare(TWaveHeader& header) {
    if (!IsOpen() || (header.Flags & whInQueue))
        return false;
    header.Flags = (header.Flags | whPrepared) & ~whDone;
    header.Device = FGeneration;
    return true;
}

bool TWaveOut::Unprepare(TWaveHeader& header) {
    if (!IsOpen() || (header.Flags & whInQueue) || !(header.Flags & whPrepared) ||
        header.Device != FGeneration)
        return false;
    header.Flags &= ~whPrepared;
    header.Device = 0;
    return true;
}

bool TWaveOut::Write(TWaveHeader& header) {
    if (!IsOpen() || (header.Flags & whInQueue) || !(header.Flags & whPrepared) ||
        header.Device != FGeneration || (header.Length > 0 && !header.Data))
        return false;
    header.Flags = (header.Flags | whInQueue) & ~whDone;
    header.Played = 0;
    header.Next = nullptr;
    SDL_LockAudioDevice(FDevice);
    (FQueueTail ? FQueueTail->Next : FQueueHead) = &header;
    FQueueTail = &header;
    SDL_UnlockAudioDevice(FDevice);
    return true;
}

void TWaveOut::Pause() {
    if (IsOpen())
        SDL_PauseAudioDevice(FDevice, 1);
}

void TWaveOut::Restart() {
    if (IsOpen())
        SDL_PauseAudioDevice(FDevice, 0);
}

void TWaveOut::Reset() {
    if (!IsOpen())
        return;
    SDL_LockAudioDevice(FDevice);
    // The finished ones first, so buffers come back in the order they were queued.
    TWaveHeader* list = FPlayedHead;
    (FPlayedTail ? FPlayedTail->Next : list) = FQueueHead;
    FPlayedHead = FPlayedTail = FQueueHead = FQueueTail = nullptr;
    SDL_UnlockAudioDevice(FDevice);
    GiveBack(list);
}

void TWaveOut::Close() {
    if (!IsOpen())
        return;
    Reset();
    SDL_CloseAudioDevice(FDevice);  // joins the audio thread: Mix runs no more
    FDevice = 0;
    FGeneration = 0;
    FWakeNotifier.reset();
    close(FWakeFd);
    FWakeFd = -1;
    FReceiver = nullptr;
}

void TWaveOut::Mix(void* self, Uint8* stream, int length) { static_cast<TWaveOut*>(self)->Fill(stream, length); }

// On the audio thread, under the device's lock: copies and moves pointers only.
void TWaveOut::Fill(Uint8* stream, int length) {
    const auto size = size_t(std::max(length, 0));
    size_t filled = 0;
    bool finished = false;
    while (FQueueHead && filled < size) {
        TWaveHeader* header = FQueueHead;
        const size_t count = std::min<size_t>(size - filled, header->Length - header->Played);
        if (count > 0)
            std::memcpy(stream + filled, static_cast<const Uint8*>(header->Data) + header->Played, count);
        filled += count;
        header->Played += uint32_t(count);
        if (header->Played < header->Length)
            break;
        FQueueHead = header->Next;
        if (!FQueueHead)
            FQueueTail = nullptr;
        header->Next = nullptr;
        (FPlayedTail ? FPlayedTail->Next : FPlayedHead) = header;
        FPlayedTail = header;
        finished = true;
    }
    if (filled < size)
        std::memset(stream + filled, FSilence, size - filled);
    if (finished) {
        const uint64_t one = 1;
        // A full counter already wakes the owner; nothing is lost when this write fails.
        [[maybe_unused]] const ssize_t written = write(FWakeFd, &one, sizeof one);
    }
}

void TWaveOut::CollectPlayed() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(FWakeFd, &count, sizeof count);
    if (!IsOpen())
        return;
    SDL_LockAudioDevice(FDevice);
    TWaveHeader* list = FPlayedHead;
    FPlayedHead = FPlayedTail = nullptr;
    SDL_UnlockAudioDevice(FDevice);
    GiveBack(list);
}

// On the owning thread. The flags change here only, so the owner may read them without a lock.
void TWaveOut::GiveBack(TWaveHeader* list) {
    while (list) {
        TWaveHeader* header = list;
        list = header->Next;
        header->Next = nullptr;
        header->Flags = (header->Flags & ~whInQueue) | whDone;
        if (FReceiver)
            QCoreApplication::postEvent(FReceiver, new TWaveDoneEvent(header, FGeneration));
    }
}
