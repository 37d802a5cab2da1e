// Frames by number on films with a key frame every 10 frames: 100 frames in random order against
// the same 100 read in sequence, for an intra-only codec (MJPEG) and an inter codec (Cinepak).

#include "bench/BenchRatios.h"
#include "pageplayer/media/AviFile.h"
#include "tests/pageplayer/media/FilmFixtures.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr int FilmFrames = 100;

const std::filesystem::path& FilmFor(const std::string& codec) {
    static std::map<std::string, std::filesystem::path> made;
    auto& path = made[codec];
    if (path.empty()) {
        path = films::Folder() / (codec + ".avi");
        if (films::RunFfmpeg({"-f", "lavfi", "-i", films::NumberedFrames(320, 240, FilmFrames), "-c:v", codec, "-g", "10",
                              path.string()}) != 0)
            std::abort();
    }
    return path;
}

void ReadFrames(benchmark::State& state, const std::string& codec, bool randomOrder) {
    std::vector<int> order(FilmFrames);
    std::iota(order.begin(), order.end(), 0);
    if (randomOrder) std::shuffle(order.begin(), order.end(), std::mt19937(1));
    const auto path = FilmFor(codec);
    for (auto _ : state) {
        state.PauseTiming();
        auto file = TAviFile::Open(path);
        if (!file) std::abort();
        state.ResumeTiming();
        for (int n : order) benchmark::DoNotOptimize(file->Video()->Frame(n));
    }
    state.SetItemsProcessed(state.iterations() * FilmFrames);
}

void BM_Mjpeg_Sequential(benchmark::State& state) { ReadFrames(state, "mjpeg", false); }
void BM_Mjpeg_Random(benchmark::State& state) { ReadFrames(state, "mjpeg", true); }
void BM_Cinepak_Sequential(benchmark::State& state) { ReadFrames(state, "cinepak", false); }
void BM_Cinepak_Random(benchmark::State& state) { ReadFrames(state, "cinepak", true); }
BENCHMARK(BM_Mjpeg_Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mjpeg_Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cinepak_Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cinepak_Random)->Unit(benchmark::kMillisecond);

}  // namespace

// Random reads of an intra-only codec cost a seek more than sequential ones; an inter codec decodes
// on average half a key-frame interval for each.
int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_Mjpeg_Random", "BM_Mjpeg_Sequential", 1.5}, {"BM_Cinepak_Random", "BM_Cinepak_Sequential", 8.0}});
}
