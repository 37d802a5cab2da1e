#pragma once
// FFmpeg's AVI demuxer over our own reading of the film, with a budget of bytes per operation so
// that no damaged film makes one call read (and so run) without end; FFmpeg kept quiet.

#include "pageplayer/media/AviSource.h"
#include "pageplayer/media/RiffReader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>
#include <vector>

// FFmpeg prints nothing: the programs report failures themselves.
void QuietFFmpeg();

// One entry of the demuxer's index: where a chunk's header is and how large its data is.
struct TIndexEntry {
    int64_t Timestamp;  // frames for video (counting from the stream's Start), samples or blocks for audio
    int64_t Pos;
    uint32_t Size;
    bool Key;
};

class TAviDemuxer {
public:
    // nullptr when FFmpeg does not take the file; why tells.
    static std::unique_ptr<TAviDemuxer> Open(std::shared_ptr<TByteSource> source, std::string& why);
    ~TAviDemuxer();
    TAviDemuxer(const TAviDemuxer&) = delete;
    TAviDemuxer& operator=(const TAviDemuxer&) = delete;

    AVFormatContext* Context() const { return Format; }
    // Reads fail once bytes beyond this are asked for, until the next call.
    void SetBudget(int64_t bytes) { Budget = bytes; }
    // Only this stream's packets are read.
    void Select(int streamIndex);
    std::vector<TIndexEntry> Index(int streamIndex) const;

private:
    TAviDemuxer() = default;
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    std::shared_ptr<TByteSource> Source;
    int64_t Position = 0;
    int64_t Budget = 0;
    AVIOContext* Io = nullptr;
    AVFormatContext* Format = nullptr;
};

// The FFmpeg stream of the file's index'th stream list, or -1 when FFmpeg made none of that type.
int FFmpegStreamOf(const TAviHeaders& headers, size_t index, AVFormatContext* format);

// The data of a chunk whose header the index points at; false when the header there does not
// announce that size or the data is cut short.
bool ReadChunkData(TByteSource& source, const TIndexEntry& entry, std::string& data);
