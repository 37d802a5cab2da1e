#pragma once
// What the tests hear: SDL's disk driver writes the bytes a device really played to a file, one
// file per device opened here. Every wait is bounded and runs the owning thread's event loop, which
// is where the device's reports arrive.

#include "pageplayer/media/WaveOut.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace disk_audio {

inline TWaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1) {
    TWaveFormat format;
    format.FormatTag = tag;
    format.Channels = channels;
    format.SamplesPerSec = rate;
    format.BitsPerSample = bits;
    format.BlockAlign = uint16_t(channels * bits / 8);
    format.AvgBytesPerSec = rate * format.BlockAlign;
    return format;
}

inline QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Before the first device opens: SDL's audio is started once per process, with this driver.
inline void UseDiskDriver() {
    Application();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    unsetenv("SDL_DISKAUDIODELAY");  // real time, as a sound card plays
    // Every disk device announces itself; that is no news here.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

// The next device opened plays into this new file.
inline std::string NextDeviceFile(const std::string& name) {
    static QTemporaryDir folder;
    static int count = 0;
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString() + "-" +
                             std::to_string(++count) + ".raw";
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    return path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sound between the leading and the trailing silence.
inline std::string Heard(const std::string& played, char silence) {
    const size_t first = played.find_first_not_of(silence);
    if (first == std::string::npos)
        return {};
    return played.substr(first, played.find_last_not_of(silence) - first + 1);
}

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int round = 0; round < 100000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(1);
    }
    return false;
}

// Runs the event loop for a while, for what must not happen meanwhile.
inline void Spin(std::chrono::milliseconds time) {
    WaitUntil([] { return false; }, time);
}

struct TReport {
    TWaveHeader* Header;
    uint64_t Device;
    QThread* Thread;
};

// A device's receiver: keeps every report, and hands it on when told to.
class TReportSink : public QObject {
public:
    std::vector<TReport> Reports;
    std::function<void(TWaveHeader*, uint64_t)> OnDone;

protected:
    void customEvent(QEvent* event) override {
        if (event->type() != TWaveDoneEvent::EventType())
            return;
        const auto* done = static_cast<TWaveDoneEvent*>(event);
        Reports.push_back({done->Header, done->Device, QThread::currentThread()});
        if (OnDone)
            OnDone(done->Header, done->Device);
    }
};

}  // namespace disk_audio
