// Audio samples by number. PCM is copied from the chunks as stored; a codec whose packets stand
// alone and whose packet lengths the file fixes (ADPCM, a-law ...) is decoded a chunk at a time
// wherever it is asked; any other codec is decoded in order from the first chunk, keeping a window
// of what it gave, so that every read gives the bytes one pass from the start would give.

#include "pageplayer/media/AviDemuxer.h"
#include "pageplayer/media/AviStreams.h"
#include "pageplayer/media/AviTime.h"

#include "common/LittleEndian.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Chosen once by OpenAudioStream. It also settles what ChunkStart holds; Stream leaves that table
// empty.
enum class TAudioMode { Stored, Blocks, Stream };

// One piece of the stream's data, never empty. Pieces taken from the index start unverified and
// are checked at first use; pieces found by reading packets start at 2.
struct TAudioChunk {
    int64_t Pos;     // of the chunk's header, or of its data when Verified is set
    uint32_t Size;
    int8_t Verified;  // -1 not yet checked, 0 the header does not match (silence), 1 data at Pos + 8, 2 data at Pos
};

constexpr int MaxChannels = 8;
constexpr uint32_t MaxSampleRate = 768000;
constexpr uint16_t MaxBlockAlign = 8192;
constexpr uint32_t MaxAudioChunkBytes = 4u << 20;  // a chunk decodes to a few times its size
// About 21.8 seconds at 48000 Hz. A backward seek within the window needs no new decoding.
constexpr int64_t WindowFrames = int64_t(1) << 20;
constexpr int64_t StreamReadBudget = int64_t(256) << 20;  // compressed bytes decoded by one read

}  // namespace

// Owns the FFmpeg objects and the decoding position. Reads change this state, so two reads must
// not run at the same time on one stream.
struct TAviAudioStream::TImpl {
    std::shared_ptr<TByteSource> Source;
    TAviStreamHeader Header;
    TAudioMode Mode = TAudioMode::Stored;
    std::vector<TAudioChunk> Chunks;
    std::vector<int64_t> ChunkStart;  // Stored: byte offsets; Blocks: PCM frames; one more than chunks

    TWaveFormat Delivered;
    int32_t FirstSample = 0;
    int32_t SampleCount = 0;
    uint32_t TimeScale = 0, TimeRate = 0;

    AVCodecParameters* Parameters = nullptr;
    const AVCodec* Codec = nullptr;
    AVCodecContext* Decoder = nullptr;
    AVCodecParserContext* Parser = nullptr;
    SwrContext* Resampler = nullptr;
    AVChannelLayout ResamplerInput{};
    int ResamplerFormat = -1;
    AVChannelLayout OutputLayout{};
    AVPacket* Packet = nullptr;
    AVFrame* Decoded = nullptr;

    int64_t CachedChunk = -1;          // Blocks: the chunk in CachedPcm
    std::vector<int16_t> CachedPcm;
    size_t NextChunk = 0;              // Stream: where decoding goes on
    bool Flushed = false;
    int64_t Produced = 0;              // frames decoded so far
    int64_t WindowBase = 0;            // the frame Window starts with
    std::vector<int16_t> Window;

    // The FFmpeg free functions accept null pointers, so an object given up halfway through
    // OpenAudioStream releases just what it had obtained.
    ~TImpl() {
        av_frame_free(&Decoded);
        av_packet_free(&Packet);
        swr_free(&Resampler);
        av_channel_layout_uninit(&ResamplerInput);
        av_channel_layout_uninit(&OutputLayout);
        if (Parser) av_parser_close(Parser);
        avcodec_free_context(&Decoder);
        avcodec_parameters_free(&Parameters);
    }

    int Channels() const { return Delivered.Channels; }
    bool ChunkData(TAudioChunk& chunk, int64_t& dataPos);
    bool ReadStored(int64_t first, int64_t count, uint8_t* out);
    void Convert(const AVFrame& frame, std::vector<int16_t>& out);
    void Receive(std::vector<int16_t>& out);
    void DecodePacket(const uint8_t* data, size_t size, std::vector<int16_t>& out);
    void DecodeChunk(size_t index, std::vector<int16_t>& out);
    bool ReadBlocks(int64_t first, int64_t count, int16_t* out);
    void RestartStream();
    int64_t ReadStream(int64_t first, int64_t count, int16_t* out);
};

// Checks a chunk's header once and remembers the outcome, a failed read included. With Pos 1000
// and Size 512, the little-endian number at 1004 must be 512, and the data begins at 1008. Only
// the length is compared, not the chunk's four-character code.
bool TAviAudioStream::TImpl::ChunkData(TAudioChunk& chunk, int64_t& dataPos) {
    if (chunk.Verified < 0) {
        char head[8];
        chunk.Verified = Source->ReadExact(chunk.Pos, head, sizeof head) && LoadLE32(head + 4) == chunk.Size ? 1 : 0;
    }
    dataPos = chunk.Verified == 2 ? chunk.Pos : chunk.Pos + 8;
    return chunk.Verified > 0;
}

// Works in bytes, not samples, because a sample may be split between two chunks. The sample number
// first counts from zero here, as Read has already taken off Start.
bool TAviAudioStream::TImpl::ReadStored(int64_t first, int64_t count, uint8_t* out) {
    const int64_t blockAlign = Header.Wave.BlockAlign;
    int64_t at = first * blockAlign;
    const int64_t end = (first + count) * blockAlign;
    // 8-bit PCM is unsigned with its middle at 128; the wider formats are signed.
    const uint8_t silence = Header.Wave.BitsPerSample == 8 ? 0x80 : 0;
    // Finds the last chunk that starts at or before the position. With ChunkStart 0, 1000, 2500
    // and position 1200, upper_bound gives index 2, so chunk 1 is read from offset 200.
    size_t chunk = size_t(std::upper_bound(ChunkStart.begin(), ChunkStart.end(), at) - ChunkStart.begin()) - 1;
    while (at < end && chunk < Chunks.size()) {
        const int64_t offset = at - ChunkStart[chunk];
        const size_t take = size_t(std::min<int64_t>(end - at, int64_t(Chunks[chunk].Size) - offset));
        int64_t dataPos = 0;
        // A chunk that cannot be read still takes up its full length, so the samples after it keep
        // their numbers.
        if (!ChunkData(Chunks[chunk], dataPos) || !Source->ReadExact(dataPos + offset, out, take))
            std::memset(out, silence, take);
        out += take;
        at += int64_t(take);
        ++chunk;
    }
    return at == end;
}

// Appends one decoded frame as interleaved 16-bit samples in the delivered channel layout. The
// sampling rate is never converted: a frame with another rate adds nothing.
void TAviAudioStream::TImpl::Convert(const AVFrame& frame, std::vector<int16_t>& out) {
    if (frame.nb_samples <= 0 || uint32_t(frame.sample_rate) != Delivered.SamplesPerSec) return;
    AVChannelLayout input{};
    // A frame that gives no channel order gets the default layout for its channel count, or for
    // the delivered count if it has none.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
        av_channel_layout_default(&input, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : Channels());
    else if (av_channel_layout_copy(&input, &frame.ch_layout) < 0)
        return;
    if (input.nb_channels <= 0 || input.nb_channels > MaxChannels) {
        av_channel_layout_uninit(&input);
        return;
    }
    // The converter is kept from frame to frame and rebuilt only when the sample format or layout
    // changes. After a failure it is null, so the next frame tries again.
    if (!Resampler || ResamplerFormat != frame.format || av_channel_layout_compare(&input, &ResamplerInput) != 0) {
        swr_free(&Resampler);
        av_channel_layout_uninit(&ResamplerInput);
        const int rate = int(Delivered.SamplesPerSec);
        if (swr_alloc_set_opts2(&Resampler, &OutputLayout, AV_SAMPLE_FMT_S16, rate, &input, AVSampleFormat(frame.format),
                                rate, 0, nullptr) < 0 ||
            swr_init(Resampler) < 0) {
            swr_free(&Resampler);
            av_channel_layout_uninit(&input);
            return;
        }
        av_channel_layout_copy(&ResamplerInput, &input);
        ResamplerFormat = frame.format;
    }
    av_channel_layout_uninit(&input);
    const size_t before = out.size();
    // Equal rates on both sides give about as many frames out as in; the spare room is cut off
    // below, and an error code leaves nothing appended.
    const int room = frame.nb_samples + 16;
    out.resize(before + size_t(room) * Channels());
    auto* target = reinterpret_cast<uint8_t*>(out.data() + before);
    const int got = swr_convert(Resampler, &target, room, const_cast<const uint8_t**>(frame.extended_data),
                                frame.nb_samples);
    out.resize(before + size_t(std::max(got, 0)) * Channels());
}

// Takes every frame the decoder has ready. Needing more input, the end of the stream and an error
// all end the loop alike.
void TAviAudioStream::TImpl::Receive(std::vector<int16_t>& out) {
    while (avcodec_receive_frame(Decoder, Decoded) == 0) {
        Convert(*Decoded, out);
        av_frame_unref(Decoded);
    }
}

// Sends one chunk to the decoder and appends the resulting samples. Size 0 means the end of the
// stream: the decoder is drained and takes no further packets until its buffers are flushed.
void TAviAudioStream::TImpl::DecodePacket(const uint8_t* data, size_t size, std::vector<int16_t>& out) {
    if (!Parser) {
        // The copy gives the decoder the padding after the data that av_new_packet adds.
        if (av_new_packet(Packet, int(size)) < 0) return;
        if (size) std::memcpy(Packet->data, data, size);
        if (avcodec_send_packet(Decoder, size ? Packet : nullptr) == 0 || size == 0) Receive(out);
        av_packet_unref(Packet);
        return;
    }
    // Frames may straddle chunks: the parser cuts whole frames out of the byte stream.
    const bool flush = size == 0;
    // One parser call yields at most one frame and may consume only part of the input. When
    // flushing, the loop goes on with no input until the parser has no held-back frame left.
    do {
        uint8_t* frameData = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(Parser, Decoder, &frameData, &frameSize, data, int(size), AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        if (used < 0) return;
        data += used;
        size -= size_t(used);
        if (frameSize > 0 && av_new_packet(Packet, frameSize) == 0) {
            std::memcpy(Packet->data, frameData, size_t(frameSize));
            if (avcodec_send_packet(Decoder, Packet) == 0) Receive(out);
            av_packet_unref(Packet);
        } else if (used == 0 && !flush) {
            // Without a frame or any progress the same call would repeat for ever.
            return;
        }
        if (flush && frameSize <= 0) break;
    } while (size > 0 || flush);
    if (flush && avcodec_send_packet(Decoder, nullptr) == 0) Receive(out);
}

// Appends nothing when the chunk is too large, fails its header check or runs past the end of the
// source. ReadBlocks fills such a gap with silence; ReadStream goes on with the next chunk.
void TAviAudioStream::TImpl::DecodeChunk(size_t index, std::vector<int16_t>& out) {
    TAudioChunk& chunk = Chunks[index];
    int64_t dataPos = 0;
    std::string data;
    if (chunk.Size > MaxAudioChunkBytes || !ChunkData(chunk, dataPos) || dataPos > Source->Size() - int64_t(chunk.Size))
        return;
    data.resize(chunk.Size);
    if (!Source->ReadExact(dataPos, data.data(), data.size())) return;
    DecodePacket(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out);
}

// Copies frames out of one decoded chunk at a time. The last chunk stays in CachedPcm, so a run of
// short reads decodes it once.
bool TAviAudioStream::TImpl::ReadBlocks(int64_t first, int64_t count, int16_t* out) {
    int64_t at = first;
    const int64_t end = first + count;
    size_t chunk = size_t(std::upper_bound(ChunkStart.begin(), ChunkStart.end(), at) - ChunkStart.begin()) - 1;
    while (at < end && chunk < Chunks.size()) {
        const int64_t frames = ChunkStart[chunk + 1] - ChunkStart[chunk];
        if (CachedChunk != int64_t(chunk)) {
            CachedPcm.clear();
            // Clearing the decoder's state makes the result independent of which chunk was decoded
            // before.
            avcodec_flush_buffers(Decoder);
            DecodeChunk(chunk, CachedPcm);
            // The file fixes the chunk's length: a damaged chunk is padded with silence or cut.
            CachedPcm.resize(size_t(frames) * Channels(), 0);
            CachedChunk = int64_t(chunk);
        }
        // With ChunkStart 0, 1017, 2034 and position 1500, chunk 1 is used from offset 483 and can
        // give 534 frames.
        const int64_t offset = at - ChunkStart[chunk];
        const int64_t take = std::min(end - at, frames - offset);
        std::memcpy(out, CachedPcm.data() + offset * Channels(), size_t(take) * Channels() * 2);
        out += take * Channels();
        at += take;
        ++chunk;
    }
    return at == end;
}

// Puts decoding back to the first chunk. The parser is replaced because it may still hold part of
// a frame from the old position.
void TAviAudioStream::TImpl::RestartStream() {
    avcodec_flush_buffers(Decoder);
    if (Parser) {
        av_parser_close(Parser);
        Parser = av_parser_init(Codec->id);
    }
    NextChunk = 0;
    Flushed = false;
    Produced = WindowBase = 0;
    Window.clear();
}

// Frames [first, first + count) as far as decoding reaches them; the number given.
int64_t TAviAudioStream::TImpl::ReadStream(int64_t first, int64_t count, int16_t* out) {
    // Frames before the window are gone, and the codec cannot be entered midway, so everything is
    // decoded again from the start.
    if (first < WindowBase) RestartStream();
    // Bounds the work of a far jump ahead. When it runs out the read gives fewer frames or none,
    // but the position is kept and the next read continues from there.
    int64_t budget = StreamReadBudget;
    std::vector<int16_t> pcm;
    while (Produced < first + count && !Flushed && budget > 0) {
        pcm.clear();
        if (NextChunk < Chunks.size()) {
            budget -= Chunks[NextChunk].Size;
            DecodeChunk(NextChunk++, pcm);
        } else {
            DecodePacket(nullptr, 0, pcm);
            Flushed = true;
        }
        Window.insert(Window.end(), pcm.begin(), pcm.end());
        Produced += int64_t(pcm.size()) / Channels();
        // Keep the window small, but never drop what this read still needs.
        const int64_t keepFrom = std::min(first, Produced - WindowFrames);
        // Waiting until more than WindowFrames can go avoids shifting the vector for every chunk.
        // With first 3000000, Produced 3200000 and WindowBase 0, keepFrom is 2151424, and the
        // window then holds 1048576 frames.
        if (keepFrom - WindowBase > WindowFrames) {
            Window.erase(Window.begin(), Window.begin() + (keepFrom - WindowBase) * Channels());
            WindowBase = keepFrom;
        }
    }
    // For first 1000 and count 500, Produced 1200 gives 200 frames; Produced 900 gives -100, which
    // becomes 0.
    const int64_t given = std::clamp<int64_t>(std::min(first + count, Produced) - first, 0, count);
    if (given > 0) std::memcpy(out, Window.data() + (first - WindowBase) * Channels(), size_t(given) * Channels() * 2);
    return given;
}

TAviAudioStream::TAviAudioStream(std::unique_ptr<TImpl> impl) : Impl(std::move(impl)) {}
// Defined here because deleting Impl needs the complete TImpl.
TAviAudioStream::~TAviAudioStream() = default;
const TAviStreamInfo& TAviAudioStream::Info() const { return Impl->Header.Info; }
const TWaveFormat& TAviAudioStream::StoredFormat() const { return Impl->Header.Wave; }
bool TAviAudioStream::Decoded() const { return Impl->Mode != TAudioMode::Stored; }
// For stored PCM this is the stream header's number, which need not equal BlockAlign; Read always
// counts by BlockAlign.
int32_t TAviAudioStream::SampleSize() const {
    return Decoded() ? Impl->Delivered.BlockAlign : int32_t(Impl->Header.Info.SampleSize);
}
const TWaveFormat& TAviAudioStream::Format() const { return Impl->Delivered; }
int32_t TAviAudioStream::Start() const { return Impl->FirstSample; }
int32_t TAviAudioStream::Length() const { return Impl->SampleCount; }
// A decoded stream counts PCM frames, with scale 1 and the sampling rate as rate; stored PCM uses
// the header's own time base.
int32_t TAviAudioStream::SampleToTime(int32_t sample) const {
    return AviSampleToTime(sample, Impl->TimeScale, Impl->TimeRate);
}
int32_t TAviAudioStream::TimeToSample(int32_t ms) const { return AviTimeToSample(ms, Impl->TimeScale, Impl->TimeRate); }

// Clips the request to the buffer, the stream's length and the data present, then hands it to the
// reader for the mode. Both counts are zero whenever it returns false. A read at the very end
// fails unless count is 0.
bool TAviAudioStream::Read(int32_t first, int32_t count, void* buffer, int32_t capacity, int32_t& bytesRead,
                           int32_t& samplesRead) {
    TImpl& s = *Impl;
    bytesRead = samplesRead = 0;
    const int64_t blockAlign = s.Delivered.BlockAlign;
    const int64_t end = int64_t(Start()) + Length();
    if (!buffer || count < 0 || capacity < 0 || blockAlign <= 0 || first < Start() || first > end) return false;
    if (count == 0) return true;
    const int64_t from = int64_t(first) - Start();
    // Only whole samples are given: a capacity of 1000 bytes with BlockAlign 4 holds 250.
    int64_t n = std::min({int64_t(count), capacity / blockAlign, end - first});
    // The chunks may hold less than the header promises. With 10002 bytes and BlockAlign 4 there
    // are 2500 whole samples, so a read from 2400 gives at most 100.
    if (s.Mode == TAudioMode::Stored) n = std::min(n, s.ChunkStart.back() / blockAlign - from);
    if (s.Mode == TAudioMode::Blocks) n = std::min(n, s.ChunkStart.back() - from);
    if (n <= 0) return false;
    // The first two results can be ignored because n already lies within ChunkStart; only Stream
    // may come up short.
    switch (s.Mode) {
    case TAudioMode::Stored: s.ReadStored(from, n, static_cast<uint8_t*>(buffer)); break;
    case TAudioMode::Blocks: s.ReadBlocks(from, n, static_cast<int16_t*>(buffer)); break;
    case TAudioMode::Stream: n = s.ReadStream(from, n, static_cast<int16_t*>(buffer)); break;
    }
    if (n <= 0) return false;
    samplesRead = int32_t(n);
    // The product fits, since n was limited to what capacity holds.
    bytesRead = int32_t(n * blockAlign);
    return true;
}

namespace {

// Tells whether samples can be handed over byte for byte; anything else goes to a decoder.
// Requiring a BlockAlign of at least 1 also keeps the divisions in Read valid.
bool StoredAsPcm(const TWaveFormat& wave) {
    return wave.FormatTag == 1 && wave.Channels >= 1 && wave.BlockAlign >= 1 && wave.BlockAlign <= MaxBlockAlign &&
           (wave.BitsPerSample == 8 || wave.BitsPerSample == 16 || wave.BitsPerSample == 24 || wave.BitsPerSample == 32);
}

// Packets that decode the same alone as after the packets before them.
bool PacketsStandAlone(AVCodecID id) {
    // The range relies on FFmpeg's order of ids, where the PCM family, a-law and mu-law included,
    // comes before the first ADPCM id. Blocks of the two ADPCM kinds carry their own starting
    // state.
    return (id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT) || id == AV_CODEC_ID_ADPCM_IMA_WAV ||
           id == AV_CODEC_ID_ADPCM_MS;
}

}  // namespace

// Lists the stream's chunks, then picks the mode and prepares a decoder if one is needed; null
// means the stream cannot be played. The demuxer lives only during this call, so the result keeps
// the source and a copy of the codec parameters. streamList must be a valid index into
// headers.Streams.
std::unique_ptr<TAviAudioStream> OpenAudioStream(std::shared_ptr<TByteSource> source, const TAviHeaders& headers,
                                                        size_t streamList) {
    auto s = std::make_unique<TAviAudioStream::TImpl>();
    s->Source = source;
    s->Header = headers.Streams[streamList];
    const TAviStreamInfo& info = s->Header.Info;
    // Start plus Length must fit a signed 32-bit number; the subtraction avoids forming a sum that
    // could wrap.
    if (info.Start > uint32_t(INT32_MAX) || info.Length > uint32_t(INT32_MAX) - info.Start) return nullptr;
    std::string why;
    std::unique_ptr<TAviDemuxer> demuxer = TAviDemuxer::Open(source, why);
    if (!demuxer) return nullptr;
    const int streamIndex = FFmpegStreamOf(headers, streamList, demuxer->Context());
    if (streamIndex < 0) return nullptr;
    demuxer->Select(streamIndex);
    // Empty entries must stay out: DecodePacket would take size 0 for the end of the stream.
    for (const TIndexEntry& entry : demuxer->Index(streamIndex))
        if (entry.Size > 0) s->Chunks.push_back({entry.Pos, entry.Size, -1});
    if (s->Chunks.empty()) {
        // No index: the chunks as the demuxer finds them, once.
        AVPacket* packet = av_packet_alloc();
        while (packet && av_read_frame(demuxer->Context(), packet) >= 0) {
            // These positions are those of the data, hence 2, which skips the header check. A
            // negative pos means the position is unknown.
            if (packet->stream_index == streamIndex && packet->size > 0 && packet->pos >= 0)
                s->Chunks.push_back({packet->pos, uint32_t(packet->size), 2});
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }

    const TWaveFormat& wave = s->Header.Wave;
    if (StoredAsPcm(wave)) {
        s->Mode = TAudioMode::Stored;
        s->Delivered = wave;
        s->FirstSample = int32_t(info.Start);
        s->SampleCount = int32_t(info.Length);
        s->TimeScale = info.Scale;
        s->TimeRate = info.Rate;
        // Running totals: chunks of 1000 and 1500 bytes give 0, 1000, 2500, the last being the
        // size of all the data.
        s->ChunkStart.assign(1, 0);
        for (const TAudioChunk& chunk : s->Chunks) s->ChunkStart.push_back(s->ChunkStart.back() + chunk.Size);
        return std::make_unique<TAviAudioStream>(std::move(s));
    }

    AVStream* stream = demuxer->Context()->streams[streamIndex];
    s->Codec = avcodec_find_decoder(stream->codecpar->codec_id);
    s->Parameters = avcodec_parameters_alloc();
    s->Packet = av_packet_alloc();
    s->Decoded = av_frame_alloc();
    if (!s->Codec || !s->Parameters || !s->Packet || !s->Decoded ||
        avcodec_parameters_copy(s->Parameters, stream->codecpar) < 0)
        return nullptr;
    s->Decoder = avcodec_alloc_context3(s->Codec);
    if (!s->Decoder || avcodec_parameters_to_context(s->Decoder, s->Parameters) < 0) return nullptr;
    s->Decoder->thread_count = 1;
    if (avcodec_open2(s->Decoder, s->Codec, nullptr) < 0) return nullptr;
    // Taken from the opened decoder, which may have settled these values itself.
    const int channels = s->Decoder->ch_layout.nb_channels;
    const int rate = s->Decoder->sample_rate;
    if (channels < 1 || channels > MaxChannels || rate < 1 || uint32_t(rate) > MaxSampleRate) return nullptr;
    av_channel_layout_default(&s->OutputLayout, channels);
    // Always 16-bit PCM: stereo at 44100 Hz gives 176400 bytes per second and a BlockAlign of 4.
    // The limits above keep these products in range.
    s->Delivered = {1, uint16_t(channels), uint32_t(rate), uint32_t(rate) * uint32_t(channels) * 2,
                    uint16_t(channels * 2), 16};
    s->TimeScale = 1;
    s->TimeRate = uint32_t(rate);
    // The stream header's start and length, from its own time base into PCM frames.
    const uint64_t framesPerUnit = uint64_t(info.Scale) * uint64_t(rate);
    // With Scale 1, Rate 25 and 48000 Hz, a start of 50 units becomes 50 * 48000 / 25 = 96000
    // frames.
    s->FirstSample = ClampToInt32(MulDivRound(info.Start, framesPerUnit, info.Rate));

    // Lengths are worked out from the chunk sizes without decoding. One chunk of unknown length
    // makes every later start unknown, so the whole stream then falls to Stream mode.
    bool durationsKnown = PacketsStandAlone(s->Codec->id);
    std::vector<int64_t> starts(1, 0);
    for (const TAudioChunk& chunk : s->Chunks) {
        if (!durationsKnown) break;
        const int frames =
            chunk.Size <= MaxAudioChunkBytes ? av_get_audio_frame_duration2(s->Parameters, int(chunk.Size)) : 0;
        if (frames <= 0) durationsKnown = false;
        starts.push_back(starts.back() + frames);
    }
    if (durationsKnown) {
        s->Mode = TAudioMode::Blocks;
        s->ChunkStart = std::move(starts);
        // The length comes from the chunks, not the header, and is capped so that start plus
        // length still fits 32 bits.
        s->SampleCount = ClampToInt32(std::min<int64_t>(s->ChunkStart.back(), INT32_MAX - int64_t(s->FirstSample)));
    } else {
        s->Mode = TAudioMode::Stream;
        // Null for a codec without a parser; DecodePacket then takes each chunk as one packet.
        s->Parser = av_parser_init(s->Codec->id);
        // The true frame count is not known before decoding, so the header's length stands in and
        // a read near the end may give less.
        const int64_t length = MulDivRound(info.Length, framesPerUnit, info.Rate);
        s->SampleCount = ClampToInt32(std::min<int64_t>(length, INT32_MAX - int64_t(s->FirstSample)));
    }
    return std::make_unique<TAviAudioStream>(std::move(s));
}
