#pragma once
// Films made on the spot by the ffmpeg command line, in a folder of this process's own (ctest runs
// test processes side by side). Each frame shows its number in six blocks, two rows of three: block
// k (left to right, then top to bottom) is red when bit k of the number is set, else blue. The green
// of the first block is the frame number * 8, so each frame has colours of its own, while the
// other blocks stay as they were whenever their bit does, for codecs to code frames from frames.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace films {

namespace fs = std::filesystem;

constexpr int Width = 64, Height = 48, Frames = 30, Fps = 15;
constexpr int SampleRate = 11025, Samples = 2 * SampleRate;

// Exit status of ffmpeg run with these arguments (no shell), its output thrown away.
inline int RunFfmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline const fs::path& Folder() {
    static const fs::path folder = [] {
        char pattern[] = "/tmp/avifile-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        fs::path path = made;
        static struct TRemove {
            fs::path Path;
            ~TRemove() {
                std::error_code ignored;
                fs::remove_all(Path, ignored);
            }
        } remove{path};
        return path;
    }();
    return folder;
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline fs::path WriteBytes(const std::string& name, const std::string& bytes) {
    const fs::path path = Folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The lavfi source of the numbered frames, at any size.
inline std::string NumberedFrames(int width = Width, int height = Height, int frames = Frames) {
    const std::string bit = "mod(floor(N/pow(2,floor(X*3/W)+3*floor(Y*2/H))),2)";
    return "color=black:size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(Fps) +
           ":duration=" + std::to_string(double(frames) / Fps) + ",format=rgb24,geq=r='255*" + bit + "':g='N*8*lt(X*3,W)*lt(Y*2,H)':b='255*(1-" +
           bit + ")'";
}

// Audio made so that each stored sample is known: sample n of the left channel is ((n mod 200) - 100) / 128,
// the right channel its negative.
inline std::string Ramp(int channels) {
    const std::string left = "(mod(n,200)-100)/128";
    return "aevalsrc=exprs='" + left + (channels == 2 ? "|-" + left : std::string()) +
           "':sample_rate=" + std::to_string(SampleRate) + ":duration=2";
}

// Builds name.avi once per process: the numbered frames coded with videoArgs, plus a ramp coded
// with audioArgs (none when empty). An empty path when ffmpeg fails.
inline fs::path Film(const std::string& name, const std::vector<std::string>& videoArgs,
                     const std::vector<std::string>& audioArgs = {}, int audioChannels = 1) {
    static std::map<std::string, fs::path> made;
    if (auto known = made.find(name); known != made.end()) return known->second;
    const fs::path path = Folder() / (name + ".avi");
    std::vector<std::string> args = {"-f", "lavfi", "-i", NumberedFrames()};
    if (!audioArgs.empty()) args.insert(args.end(), {"-f", "lavfi", "-i", Ramp(audioChannels)});
    args.insert(args.end(), videoArgs.begin(), videoArgs.end());
    args.insert(args.end(), audioArgs.begin(), audioArgs.end());
    args.push_back(path.string());
    return made[name] = RunFfmpeg(args) == 0 ? path : fs::path();
}

// The frame number a picture shows, from the middle of its six blocks; -1 when a block is neither
// clearly red nor clearly blue.
inline int FrameCode(const uint8_t* bgra, int width, int height) {
    int number = 0;
    for (int k = 0; k < 6; ++k) {
        const int x = (2 * (k % 3) + 1) * width / 6, y = (2 * (k / 3) + 1) * height / 4;
        const uint8_t* p = bgra + (size_t(y) * width + x) * 4;
        const int blue = p[0], red = p[2];
        if (red > 160 && blue < 96) number |= 1 << k;
        else if (!(blue > 160 && red < 96)) return -1;
    }
    return number;
}

}  // namespace films
