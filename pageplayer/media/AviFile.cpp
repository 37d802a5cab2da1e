/*
 * Opens a film in stages: the bytes, the RIFF headers, then the first video and the first audio
 * stream. Open only turns a path into a source and hands over to OpenSource. Failures leave
 * through Fail, which fills in whichever of the two optional outputs the caller passed; the
 * half-built film is then freed by its unique_ptr.
 */
#include "pageplayer/media/AviFile.h"

#include "pageplayer/media/AviStreams.h"

namespace {

std::unique_ptr<TAviFile> Fail(TAviOpenError code, const std::string& text, std::string* why, TAviOpenError* error) {
    if (why) *why = text;
    if (error) *error = code;
    return nullptr;
}

}  // namespace

TAviFile::~TAviFile() = default;

std::unique_ptr<TAviFile> TAviFile::Open(const std::string& path, std::string* why, TAviOpenError* error) {
    std::string reason;
    std::unique_ptr<TByteSource> source = OpenFileSource(path, &reason);
    if (!source) return Fail(TAviOpenError::CannotOpen, "cannot open the file: " + reason, why, error);
    return OpenSource(std::move(source), why, error);
}

std::unique_ptr<TAviFile> TAviFile::OpenSource(std::shared_ptr<TByteSource> source, std::string* why,
                                               TAviOpenError* error) {
    std::unique_ptr<TAviFile> file(new TAviFile);
    std::string reason;
    switch (ReadAviHeaders(*source, file->FileHeaders, reason)) {
    case TRiffResult::Ok: break;
    case TRiffResult::NotAvi: return Fail(TAviOpenError::NotAvi, "not an AVI file", why, error);
    case TRiffResult::Damaged: return Fail(TAviOpenError::NotAvi, "damaged AVI file: " + reason, why, error);
    }
    const auto& streams = file->FileHeaders.Streams;
    size_t video = streams.size(), audio = streams.size();
    // Walking backwards lets the first stream of each kind win, and streams.size() stands for
    // none. With auds, vids, auds, audio goes from 2 to 0 and video is 1.
    for (size_t i = streams.size(); i-- > 0;) {
        if (streams[i].Info.FccType == FourCC("vids")) video = i;
        if (streams[i].Info.FccType == FourCC("auds")) audio = i;
    }
    if (video == streams.size()) return Fail(TAviOpenError::NoVideo, "the film has no video stream", why, error);
    TAviOpenError code = TAviOpenError::None;
    file->VideoStream = OpenVideoStream(source, file->FileHeaders, video, code, reason);
    if (!file->VideoStream) return Fail(code, reason, why, error);
    // The result may be null without failing the film. On success error is reset, while why keeps
    // what it held.
    if (audio != streams.size()) file->AudioStream = OpenAudioStream(source, file->FileHeaders, audio);
    if (error) *error = TAviOpenError::None;
    return file;
}
