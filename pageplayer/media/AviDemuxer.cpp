/*
 * Runs FFmpeg's AVI demuxer on a TByteSource through custom I/O callbacks. Open ties an I/O
 * context and a format context to the new object; after that FFmpeg pulls bytes through ReadPacket
 * and moves through Seek, both working on the object's own Position, so several demuxers can share
 * one source. What ReadPacket delivers is charged to Budget, which callers renew with SetBudget.
 * The two free functions lead from the film's headers and index back to FFmpeg's streams and to
 * the stored bytes; ReadChunkData reads the source directly and touches neither Position nor
 * Budget.
 */
#include "pageplayer/media/AviDemuxer.h"

#include "common/LittleEndian.h"

#include <mutex>

void QuietFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

namespace {
constexpr int IoBufferSize = 32 * 1024;
// 1 GiB for opening; whatever is left of it stays in force until the first SetBudget.
constexpr int64_t OpenBudget = int64_t(1) << 30;
// Enough index for hours of film; FFmpeg thins an index that grows beyond it.
constexpr unsigned MaxIndexBytes = 64u << 20;
}  // namespace

std::unique_ptr<TAviDemuxer> TAviDemuxer::Open(std::shared_ptr<TByteSource> source, std::string& why) {
    QuietFFmpeg();
    std::unique_ptr<TAviDemuxer> demuxer(new TAviDemuxer);
    demuxer->Source = std::move(source);
    demuxer->Budget = OpenBudget;
    auto* buffer = static_cast<uint8_t*>(av_malloc(IoBufferSize));
    if (!buffer) {
        why = "out of memory";
        return nullptr;
    }
    // FFmpeg keeps the raw pointer to the demuxer for its callbacks, so the object must stay at
    // one address until Io is freed. The 0 makes the context read-only.
    demuxer->Io = avio_alloc_context(buffer, IoBufferSize, 0, demuxer.get(), &ReadPacket, nullptr, &Seek);
    demuxer->Format = avformat_alloc_context();
    if (!demuxer->Io || !demuxer->Format) {
        // Once Io exists it holds the buffer and the destructor frees both; only without Io is the
        // buffer still ours to free.
        if (!demuxer->Io) av_free(buffer);
        why = "out of memory";
        return nullptr;
    }
    demuxer->Format->pb = demuxer->Io;
    demuxer->Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    demuxer->Format->max_index_size = MaxIndexBytes;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi) {
        why = "FFmpeg has no AVI demuxer";
        return nullptr;
    }
    if (avformat_open_input(&demuxer->Format, nullptr, avi, nullptr) < 0) {
        demuxer->Format = nullptr;  // freed by avformat_open_input
        why = "FFmpeg cannot read the film's structure";
        return nullptr;
    }
    return demuxer;
}

TAviDemuxer::~TAviDemuxer() {
    if (Format) avformat_close_input(&Format);
    if (Io) {
        // Freed through Io, not through the pointer from Open, because FFmpeg may have replaced
        // the buffer meanwhile; avio_context_free leaves the buffer alone.
        av_freep(&Io->buffer);
        avio_context_free(&Io);
    }
}

void TAviDemuxer::Select(int streamIndex) {
    for (unsigned i = 0; i < Format->nb_streams; ++i)
        Format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

std::vector<TIndexEntry> TAviDemuxer::Index(int streamIndex) const {
    std::vector<TIndexEntry> entries;
    AVStream* stream = Format->streams[streamIndex];
    const int count = avformat_index_get_entries_count(stream);
    entries.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(stream, i);
        if (e) entries.push_back({e->timestamp, e->pos, uint32_t(e->size), (e->flags & AVINDEX_KEYFRAME) != 0});
    }
    return entries;
}

int TAviDemuxer::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<TAviDemuxer*>(opaque);
    if (self->Budget <= 0) return AVERROR(EIO);
    // The last read is cut to what remains: with 1000 bytes left, a request for 32768 gets at most
    // 1000, and the next call fails with EIO, not with end of file.
    const size_t wanted = size_t(std::min<int64_t>(size, self->Budget));
    const size_t got = self->Source->ReadSome(self->Position, buffer, wanted);
    if (got == 0) return AVERROR_EOF;
    self->Position += int64_t(got);
    self->Budget -= int64_t(got);
    return int(got);
}

int64_t TAviDemuxer::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<TAviDemuxer*>(opaque);
    const int64_t size = self->Source->Size();
    // AVSEEK_FORCE is only a hint added to whence, so it is masked off. AVSEEK_SIZE asks for the
    // size and must not move Position.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += self->Position; break;
    case SEEK_END: offset += size; break;
    default: return -1;
    }
    if (offset < 0) return -1;
    self->Position = offset;
    return offset;
}

int FFmpegStreamOf(const TAviHeaders& headers, size_t index, AVFormatContext* format) {
    // FFmpeg makes one stream per stream list, except for padding streams.
    int ffmpegIndex = 0;
    // Lists vids, pads, auds: index 2 gives FFmpeg stream 1. The index must name an existing list.
    for (size_t i = 0; i < index && i < headers.Streams.size(); ++i)
        if (headers.Streams[i].Info.FccType != FourCC("pads")) ++ffmpegIndex;
    if (ffmpegIndex >= int(format->nb_streams)) return -1;
    const uint32_t type = headers.Streams[index].Info.FccType;
    const AVMediaType wanted = type == FourCC("vids") ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    return format->streams[ffmpegIndex]->codecpar->codec_type == wanted ? ffmpegIndex : -1;
}

bool ReadChunkData(TByteSource& source, const TIndexEntry& entry, std::string& data) {
    char head[8];
    // Subtracting from the size keeps a huge Pos from overflowing a sum. In a source of 100 bytes,
    // a chunk of 12 may start at 80 at the latest.
    if (entry.Pos < 0 || entry.Pos > source.Size() - 8 - int64_t(entry.Size) ||
        !source.ReadExact(entry.Pos, head, sizeof head) || LoadLE32(head + 4) != entry.Size)
        return false;
    data.resize(entry.Size);
    return source.ReadExact(entry.Pos + 8, data.data(), data.size());
}
