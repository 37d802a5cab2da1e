// A film played as a page plays it, for bench/film_playback.sh: the AVI player control with its
// real window in an offscreen top-level window, its sound on the SDL driver the environment names.
//
//   film_play_host play FILM SECONDS [busy | longjobs] [opaque]
//       Plays from the first frame for SECONDS of film (at most to its end) and prints, for the
//       frames shown, how far each came from its due time. busy: the UI thread never idles, running
//       one 2 ms job after another, as a page busy with other work (animations, other players)
//       would. longjobs: it spins 8 ms of every 15; a frame due meanwhile waits for the job to end,
//       so this shows how lateness follows the longest UI job. opaque: drawn opaque, not keyed.
//   film_play_host read FILM
//       Reads every frame and its sound through the film reader, as fast as it goes, and prints
//       the resident set after the first minute of film, at the end and its peak.
//   film_play_host gaps PLAYED EXPECTED BLOCK
//       Compares what a disk audio device wrote (PLAYED) with the track's 16-bit samples
//       (EXPECTED, BLOCK bytes a sample) and prints the runs of silence inserted into it.
//
// Figures are printed as name=value on one line, for the script to read.

#include "pageplayer/components/AviPlay.h"
#include "pageplayer/components/view/AviPlayWidget.h"
#include "pageplayer/media/AviFile.h"
#include "pageplayer/media/AviTime.h"
#include "pageplayer/toolkit/ControlView.h"
#include "pageplayer/toolkit/Forms.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// What a process may spend on one run whatever the film says.
constexpr double MaxSecondsPlayed = 600;
constexpr double MaxSecondsRead = 900;
constexpr size_t MaxFramesLogged = 1 << 20;

double Milliseconds(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The control with the moment its frame timer starts, which is when frame n + first falls due
// n periods later.
class THostPlayer : public TVelaAVIPlay {
public:
    using TVelaAVIPlay::TVelaAVIPlay;

    TClock::time_point TimerStart;
    std::function<void()> OnStopped;

    void DoStop() override {
        TVelaAVIPlay::DoStop();
        if (OnStopped)
            OnStopped();
    }

protected:
    bool StartFrameTimer(uint32_t periodMs) override {
        TimerStart = TClock::now();
        return TVelaAVIPlay::StartFrameTimer(periodMs);
    }
};

// The first time each frame reached the window; a frame counts as shown once its paint is done.
struct TShownLog {
    bool Recording = false;
    int LastFrame = 0;
    std::vector<std::pair<int, TClock::time_point>> Shown;

    void Painted(int frame) {
        if (frame <= LastFrame || Shown.size() >= MaxFramesLogged)
            return;
        LastFrame = frame;
        Shown.emplace_back(frame, TClock::now());
    }
};

TShownLog ShownLog;

class TShownWidget : public TAviPlayWidget {
public:
    TShownWidget(TVelaAVIPlay& player, QWidget* parent) : TAviPlayWidget(player, parent), FShown(player) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // Paints that draw nothing (the player's own while its background is taken) show no frame.
        // Outside the recording the player is not asked: it may be gone while its window goes.
        const bool draws = ShownLog.Recording && FShown.PlanPaint().Kind != TAviPaintKind::Nothing;
        TAviPlayWidget::paintEvent(event);
        if (draws)
            ShownLog.Painted(FShown.CurrentFrame());
    }

private:
    TVelaAVIPlay& FShown;
};

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const size_t rank = size_t(std::ceil(p * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void SpinFor(std::chrono::milliseconds time) {
    const auto until = TClock::now() + time;
    while (TClock::now() < until) {
    }
}

enum class TLoad { None, ShortJobs, LongJobs };

int PlayFilm(const std::string& film, double seconds, TLoad load, bool opaque) {
    const bool busy = load != TLoad::None;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "film_play_host";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The disk driver announces itself on every device it opens.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);

    std::string why;
    const std::unique_ptr<TAviFile> probe = TAviFile::Open(film, &why);
    if (!probe) {
        std::fprintf(stderr, "%s: %s\n", film.c_str(), why.c_str());
        return 1;
    }
    const TAviStreamInfo& info = probe->Video()->Info();
    const uint32_t period = AviFramePeriod(info.Scale, info.Rate);
    const bool sound = probe->Audio() != nullptr;
    if (period == 0) {
        std::fprintf(stderr, "%s: no frame rate\n", film.c_str());
        return 1;
    }

    RegisterWidgetClass(&TVelaAVIPlay::staticMetaObject, [](TControl& control, QWidget* parent) -> TControlWidget* {
        return new TShownWidget(static_cast<TVelaAVIPlay&>(control), parent);
    });
    TForm form(nullptr);
    form.SetName("Host");
    auto* player = new THostPlayer(&form);
    player->SetName("Film");
    player->SetParent(&form);
    player->SetTransparent(!opaque);
    player->SetBounds(8, 8, 100, 50);
    player->SetFileName(QByteArray::fromStdString(film));
    if (!player->IsOpen()) {
        std::fprintf(stderr, "%s: the player does not open it\n", film.c_str());
        return 1;
    }
    form.SetClientWidth(player->FrameWidth() + 16);
    form.SetClientHeight(player->FrameHeight() + 16);
    QWidget* window = CreateViews(form);
    window->show();
    // Bounded: an offscreen window is exposed at once, the first frame painted with it.
    for (int round = 0; round < 400 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++round)
        app.processEvents(QEventLoop::AllEvents, 5);
    app.processEvents();

    const int first = player->GetStartFrame();
    const int periods = int(std::clamp(std::lround(std::min(seconds, MaxSecondsPlayed) * 1000 / period), 1L, 65535L));
    const int last = std::min(player->GetStopFrame(), first + periods);
    if (last <= first) {
        std::fprintf(stderr, "%s: too short to play\n", film.c_str());
        return 1;
    }

    QTimer busyTimer;
    busyTimer.setTimerType(Qt::PreciseTimer);
    // A zero interval runs again whenever the event loop has nothing else to do.
    busyTimer.setInterval(load == TLoad::LongJobs ? 15 : 0);
    const auto job = std::chrono::milliseconds(load == TLoad::LongJobs ? 8 : 2);
    QObject::connect(&busyTimer, &QTimer::timeout, [job] { SpinFor(job); });
    // Past the last frame's due time, the run ends whatever the player does.
    QTimer::singleShot(int((last - first + 1) * period) + 5000, &app, [&app] { app.quit(); });
    player->OnStopped = [&app] { app.quit(); };
    if (busy)
        busyTimer.start();

    ShownLog.Shown.reserve(size_t(last - first));
    ShownLog.LastFrame = first;
    ShownLog.Recording = true;
    player->Play(uint16_t(first), uint16_t(last), 1);
    const bool played = player->GetActive();
    if (played)
        app.exec();
    const TClock::time_point end = TClock::now();
    ShownLog.Recording = false;
    busyTimer.stop();
    player->OnStopped = nullptr;
    const bool finished = !player->GetActive();
    player->Stop();
    if (!played) {
        std::fprintf(stderr, "%s: playback did not start\n", film.c_str());
        return 1;
    }

    const TClock::time_point start = player->TimerStart;
    std::vector<double> late;
    late.reserve(ShownLog.Shown.size());
    for (const auto& [frame, shown] : ShownLog.Shown)
        late.push_back(std::abs(Milliseconds(shown - (start + std::chrono::milliseconds(int64_t(frame - first) * period)))));
    std::sort(late.begin(), late.end());
    // Frames due by the end that never reached the window.
    const int due = finished ? last - first
                             : std::clamp(int(Milliseconds(end - start) / period), 0, last - first);
    const int shown = int(std::count_if(ShownLog.Shown.begin(), ShownLog.Shown.end(),
                                        [&](const auto& s) { return s.first - first <= due; }));
    std::printf("frames_due=%d shown=%d dropped=%d late_p50_ms=%.2f late_p99_ms=%.2f late_max_ms=%.2f "
                "played_s=%.2f period_ms=%u sound=%d finished=%d busy=%d transparent=%d\n",
                due, shown, due - shown, Percentile(late, 0.50), Percentile(late, 0.99), late.empty() ? 0.0 : late.back(),
                Milliseconds(end - start) / 1000, period, sound, finished, busy, !opaque);
    return finished ? 0 : 1;
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int ReadFilm(const std::string& film) {
    std::string why;
    const std::unique_ptr<TAviFile> file = TAviFile::Open(film, &why);
    if (!file || !file->Audio()) {
        std::fprintf(stderr, "%s: %s\n", film.c_str(), file ? "no sound track" : why.c_str());
        return 1;
    }
    TAviVideoStream& video = *file->Video();
    TAviAudioStream& audio = *file->Audio();
    const int32_t sampleSize = std::max(audio.SampleSize(), 1);
    // The player's own buffer size: its reads are what a real playback asks of the reader.
    std::vector<uint8_t> buffer(std::max<size_t>(2048, size_t(sampleSize)));
    const int32_t perBuffer = std::max<int32_t>(int32_t(buffer.size()) / sampleSize, 1);
    const int64_t soundEnd = int64_t(audio.Start()) + audio.Length();
    int64_t nextSample = audio.Start();
    int64_t samplesRead = 0;
    int failedFrames = 0, failedReads = 0;
    long firstMinute = -1, peak = ResidentKb();
    const auto deadline = TClock::now() + std::chrono::duration<double>(MaxSecondsRead);
    int32_t frame = video.Start();
    const int32_t end = video.Start() + video.Length();
    for (; frame < end && TClock::now() < deadline; ++frame) {
        if (!video.Frame(frame))
            ++failedFrames;
        const int64_t until = std::min<int64_t>(soundEnd, audio.TimeToSample(video.SampleToTime(frame + 1)));
        while (nextSample < until) {
            int32_t bytes = 0, samples = 0;
            const int32_t count = int32_t(std::min<int64_t>(until - nextSample, perBuffer));
            if (!audio.Read(int32_t(nextSample), count, buffer.data(), int32_t(buffer.size()), bytes, samples) ||
                samples <= 0) {
                ++failedReads;
                nextSample = until;
                break;
            }
            nextSample += samples;
            samplesRead += samples;
        }
        const long resident = ResidentKb();
        peak = std::max(peak, resident);
        if (firstMinute < 0 && video.SampleToTime(frame + 1 - video.Start()) >= 60000)
            firstMinute = resident;
    }
    const long last = ResidentKb();
    peak = std::max(peak, last);
    if (firstMinute < 0)
        firstMinute = last;
    std::printf("frames=%d failed_frames=%d sound_samples=%lld failed_reads=%d film_s=%.1f rss_first_minute_kb=%ld "
                "rss_end_kb=%ld rss_peak_kb=%ld growth_kb=%ld\n",
                frame - video.Start(), failedFrames, static_cast<long long>(samplesRead), failedReads,
                video.SampleToTime(frame - video.Start()) / 1000.0, firstMinute, last, peak, last - firstMinute);
    return frame == end && failedFrames == 0 && failedReads == 0 ? 0 : 1;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The track has no silent sample of its own, so every silent sample between its first and its
// last heard one is one the device inserted.
int CountGaps(const std::string& playedPath, const std::string& expectedPath, int block) {
    const std::string played = ReadAll(playedPath), expected = ReadAll(expectedPath);
    if (block <= 0 || block > 64 || expected.size() < size_t(block)) {
        std::fprintf(stderr, "nothing to compare\n");
        return 1;
    }
    const size_t want = expected.size() / size_t(block), have = played.size() / size_t(block);
    auto silent = [&](size_t i) {
        const char* s = played.data() + i * size_t(block);
        return std::all_of(s, s + block, [](char c) { return c == 0; });
    };
    size_t begin = 0, end = have;
    while (begin < end && silent(begin))
        ++begin;
    while (end > begin && silent(end - 1))
        --end;
    size_t matched = 0, gaps = 0, gapSamples = 0, wrong = 0, extra = 0;
    for (size_t i = begin; i < end; ++i) {
        if (silent(i)) {
            gaps += !silent(i - 1);  // i > begin, which is heard
            ++gapSamples;
        } else if (matched + wrong >= want) {
            ++extra;
        } else if (std::memcmp(played.data() + i * size_t(block), expected.data() + (matched + wrong) * size_t(block),
                               size_t(block)) == 0) {
            ++matched;
        } else {
            ++wrong;
        }
    }
    std::printf("track_samples=%zu heard=%zu unplayed=%zu gaps=%zu gap_samples=%zu wrong=%zu extra=%zu\n", want, matched,
                want - matched - wrong, gaps, gapSamples, wrong, extra);
    return gaps == 0 && wrong == 0 && extra == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: film_play_host play FILM SECONDS [busy | longjobs] [opaque]\n"
                 "       film_play_host read FILM\n"
                 "       film_play_host gaps PLAYED EXPECTED BLOCK\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "play") {
        const double seconds = std::atof(args[2].c_str());
        const auto has = [&](const char* word) { return std::find(args.begin() + 3, args.end(), word) != args.end(); };
        if (!(seconds > 0))
            return Usage();
        const TLoad load = has("busy") ? TLoad::ShortJobs : has("longjobs") ? TLoad::LongJobs : TLoad::None;
        return PlayFilm(args[1], seconds, load, has("opaque"));
    }
    if (args.size() == 2 && args[0] == "read")
        return ReadFilm(args[1]);
    if (args.size() == 4 && args[0] == "gaps")
        return CountGaps(args[1], args[2], std::atoi(args[3].c_str()));
    return Usage();
}
