#pragma once
// pagetool film and pagetool frame: what the player makes of a film, before it goes on a page.

#include <cstdint>
#include <ostream>
#include <string>

extern const char* const FilmHelp;
extern const char* const FrameHelp;

// The stream numbers of the film, one "Field: value" line each. Exit status 1, with the reason on
// err, when the film cannot be played or its first frame cannot be decoded.
int RunFilmInfo(const std::string& path, std::ostream& out, std::ostream& err);
// Frame n of the film as a PNG picture, unscaled, as the player shows it. Exit status 1, with the
// reason on err, when the film cannot be played, n is not one of its frames or cannot be decoded.
int RunFilmFrame(const std::string& path, int64_t n, const std::string& output, std::ostream& err);
