#pragma once
// Films for the player's tests, made by ffmpeg as the film reader's tests make theirs: numbered
// frames (films::FrameCode reads the number back), at the rate, size and length a test needs.

#include "tests/pageplayer/media/FilmFixtures.h"

#include <map>
#include <string>
#include <vector>

namespace avifilms {

struct TFilm {
    int Frames = 10;
    int Fps = 25;
    int Width = 64;
    int Height = 48;
    bool Sound = false;  // the ramp of films::Ramp, 16-bit PCM, 11025 samples a second
    // Raw BGR keeps every pixel as made.
    std::vector<std::string> Video = {"-c:v", "rawvideo", "-pix_fmt", "bgr24"};
};

// Builds name.avi once per process; an empty path when ffmpeg fails.
inline films::fs::path Make(const std::string& name, const TFilm& film) {
    static std::map<std::string, films::fs::path> made;
    if (auto known = made.find(name); known != made.end())
        return known->second;
    const films::fs::path path = films::Folder() / (name + ".avi");
    std::vector<std::string> args = {"-f", "lavfi", "-i", films::NumberedFrames(film.Width, film.Height, film.Frames)};
    if (film.Sound)
        args.insert(args.end(), {"-f", "lavfi", "-i", films::Ramp(1), "-c:a", "pcm_s16le"});
    // The numbered source runs at films::Fps; its frames are timed again, none dropped.
    args.insert(args.end(), {"-vf", "setpts=N/" + std::to_string(film.Fps) + "/TB", "-r", std::to_string(film.Fps),
                             "-frames:v", std::to_string(film.Frames)});
    args.insert(args.end(), film.Video.begin(), film.Video.end());
    args.push_back(path.string());
    return made[name] = films::RunFfmpeg(args) == 0 ? path : films::fs::path();
}

}  // namespace avifilms
