/*
 * Opens a film with the player's own reader and either prints its stream numbers or writes one of
 * its frames as a PNG. Both commands go through OpenFilm, which reports a failure on err, and both
 * return 1 on failure and 0 on success. Frames are numbered from the stream's Start, not from 0,
 * in the output as well as in the calls to Frame.
 */
#include "pageplayer/tools/FilmTool.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "pageplayer/media/AviFile.h"
#include "pageplayer/media/AviTime.h"
#include "pageplayer/tools/PngWriter.h"

#include <limits>

// The field names and their order repeat what RunFilmInfo prints; change the two together.
const char* const FilmHelp =
    "usage: pagetool film FILE.avi\n"
    "Prints the numbers the player takes from the film's first video stream and first audio stream,\n"
    "one \"Field: value\" line each: FrameCount, FrameWidth, FrameHeight, Scale, Rate, Start,\n"
    "FramePeriod (milliseconds per frame, rounded as the player times it) and Codec; with a sound\n"
    "track also AudioFormat (the stored format tag), Channels, SamplesPerSec, BitsPerSample,\n"
    "SampleSize, AudioStart and AudioLength. A compressed track plays as 16-bit PCM, and the fields\n"
    "after AudioFormat then describe that PCM.\n"
    "Exit status 1 when the player cannot play the film or cannot decode its first frame.\n";

const char* const FrameHelp =
    "usage: pagetool frame FILE.avi N -o OUT.png\n"
    "Writes frame N of the film (numbered as the stream header numbers them, the first being its\n"
    "Start) as a PNG picture at the film's own size, as the player shows it unscaled.\n"
    "Exit status 1 when the film cannot be played, N is not one of its frames or cannot be decoded.\n";

namespace {

// Returns null after writing the reason to err, so callers only have to return their status.
std::unique_ptr<TAviFile> OpenFilm(const std::string& path, std::ostream& err) {
    std::string why;
    std::unique_ptr<TAviFile> film = TAviFile::Open(path, &why);
    if (!film)
        err << "pagetool: " << path << ": " << why << "\n";
    return film;
}

}  // namespace

int RunFilmInfo(const std::string& path, std::ostream& out, std::ostream& err) {
    std::unique_ptr<TAviFile> film = OpenFilm(path, err);
    if (!film)
        return 1;
    // Dereferenced without a test: both commands count on an opened film having a video stream.
    TAviVideoStream& video = *film->Video();
    const TAviStreamInfo& info = video.Info();
    out << "FrameCount: " << info.Length << "\n"
        << "FrameWidth: " << info.Frame.Right - info.Frame.Left << "\n"
        << "FrameHeight: " << info.Frame.Bottom - info.Frame.Top << "\n"
        << "Scale: " << info.Scale << "\n"
        << "Rate: " << info.Rate << "\n"
        << "Start: " << info.Start << "\n"
        << "FramePeriod: " << AviFramePeriod(info.Scale, info.Rate) << "\n"
        << "Codec: " << video.CodecName() << "\n";
    if (const TAviAudioStream* audio = film->Audio()) {
        // Format describes the sound as played and StoredFormat the track in the file, so for a
        // compressed track AudioFormat shows the stored tag while the lines after it describe the
        // PCM.
        const TWaveFormat& played = audio->Format();
        out << "AudioFormat: " << audio->StoredFormat().FormatTag << "\n"
            << "Channels: " << played.Channels << "\n"
            << "SamplesPerSec: " << played.SamplesPerSec << "\n"
            << "BitsPerSample: " << played.BitsPerSample << "\n"
            << "SampleSize: " << audio->SampleSize() << "\n"
            << "AudioStart: " << audio->Start() << "\n"
            << "AudioLength: " << audio->Length() << "\n";
    }
    // The numbers are out before the checks below, so they can still be read when the command ends
    // with status 1.
    out << std::flush;
    // Has to come before the decoding test, since a film of length 0 has no first frame to ask
    // for.
    if (info.Length == 0) {
        err << "pagetool: " << path << ": the film has no frames\n";
        return 1;
    }
    if (!video.Frame(video.Start())) {
        err << "pagetool: " << path << ": frame " << video.Start() << " cannot be decoded\n";
        return 1;
    }
    return 0;
}

int RunFilmFrame(const std::string& path, int64_t n, const std::string& output, std::ostream& err) {
    std::unique_ptr<TAviFile> film = OpenFilm(path, err);
    if (!film)
        return 1;
    TAviVideoStream& video = *film->Video();
    // The sum is made in 64 bits and end is exclusive: Start 10 and Length 5 give frames 10 to 14.
    const int64_t first = video.Start(), end = first + video.Length();
    if (n < first || n >= end) {
        err << "pagetool: " << path << ": no frame " << n << "; the frames are " << first << " to " << end - 1
            << "\n";
        return 1;
    }
    // The range test above has to precede this cast; unchecked, 4294967296 would be cut down to
    // frame 0.
    const TFrameImage* frame = video.Frame(int32_t(n));
    if (!frame) {
        err << "pagetool: " << path << ": frame " << n << " cannot be decoded\n";
        return 1;
    }
    try {
        // The picture is encoded in full before ReplaceFile is called, so a failure in the encoder
        // leaves an existing output file as it was.
        ReplaceFile(output, EncodePng(frame->Width, frame->Height, frame->Pixels.data()));
    } catch (const Exception& e) {
        err << "pagetool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
