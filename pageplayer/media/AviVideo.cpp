// Frames by number: seek to a frame the decoder can start from, decode forward to the one asked
// for, and keep the decoder where it stopped so that playing forward costs one decode a frame.

#include "pageplayer/media/AviDemuxer.h"
#include "pageplayer/media/AviKeyFrame.h"
#include "pageplayer/media/AviStreams.h"
#include "pageplayer/media/AviTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Where a decoder may start: which frames stand alone.
enum class TRestartRule {
    AnyFrame,        // intra-only codecs
    VerifiedFrames,  // the codec's bitstream tells (every frame is checked, its key flag ignored)
    KeyFlags,        // the index marks some frames key and others not: believed
    FirstFrame,      // the index marks every frame key, or none, and the bitstream cannot tell
};

// Decoders with reordering give a frame up to this many packets late.
constexpr int ReorderSlack = 16;
constexpr int64_t FrameReadBudget = int64_t(512) << 20;
constexpr size_t MaxPalettes = 4096;

using TPalette = std::array<uint32_t, 256>;

struct TFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using TFramePtr = std::unique_ptr<AVFrame, TFrameDeleter>;

}  // namespace

struct TAviVideoStream::TImpl {
    std::shared_ptr<TByteSource> Source;
    TAviStreamHeader Header;
    std::unique_ptr<TAviDemuxer> Demuxer;
    int StreamIndex = -1;
    AVCodecParameters* Parameters = nullptr;
    const AVCodec* Codec = nullptr;
    AVCodecContext* Decoder = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Scaler = nullptr;
    std::array<int, 5> ScalerKind{};  // width, height, format, full range, BT.709

    std::vector<TIndexEntry> Entries;  // one per frame, by timestamp
    TRestartRule Rule = TRestartRule::FirstFrame;
    bool IntraOnly = false;
    std::vector<int8_t> StandsAlone;  // VerifiedFrames: -1 not yet checked

    // Palettised films change colours in chunks of their own; a decoder started at frame k must be
    // given the palette in effect there, which is learnt while decoding.
    bool Palettised = false;
    std::vector<TPalette> Palettes;
    std::map<int64_t, uint32_t> PaletteOfFrame;
    bool InjectPalette = false;
    TPalette PaletteToInject{};

    bool Live = false;      // the demuxer and decoder continue from FedUpTo
    bool Draining = false;  // the end was reached: the decoder is giving what it holds
    int64_t FedUpTo = -1;
    TFramePtr Latest, Pending;  // the last frame given at or before the one asked; one given past it
    int64_t LatestNumber = INT64_MIN, PendingNumber = INT64_MIN;

    TFrameImage Image;
    int64_t ImageNumber = INT64_MIN;

    ~TImpl() {
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        avcodec_free_context(&Decoder);
        avcodec_parameters_free(&Parameters);
    }

    bool OpenDecoder(std::string& why);
    const TIndexEntry* EntryAt(int64_t n, size_t* position = nullptr) const;
    bool CanStartAt(size_t position);
    int64_t RestartFor(int64_t n);
    bool Restart(int64_t start);
    bool NextOutput(TFramePtr& frame, int64_t& number, int64_t n, int& packets);
    void Remember(const AVFrame& frame, int64_t number);
    const TFrameImage* Publish(const AVFrame& frame, int64_t number);
    const TFrameImage* Decode(int64_t n);
};

bool TAviVideoStream::TImpl::OpenDecoder(std::string& why) {
    avcodec_free_context(&Decoder);
    Decoder = avcodec_alloc_context3(Codec);
    if (!Decoder || avcodec_parameters_to_context(Decoder, Parameters) < 0) {
        why = "out of memory";
        return false;
    }
    Decoder->thread_count = 1;
    Decoder->max_pixels = MaxFramePixels;
    if (avcodec_open2(Decoder, Codec, nullptr) < 0) {
        why = "the decoder does not take the film's format";
        avcodec_free_context(&Decoder);
        return false;
    }
    return true;
}

const TIndexEntry* TAviVideoStream::TImpl::EntryAt(int64_t n, size_t* position) const {
    auto at = std::lower_bound(Entries.begin(), Entries.end(), n,
                               [](const TIndexEntry& e, int64_t t) { return e.Timestamp < t; });
    if (at == Entries.end() || at->Timestamp != n) return nullptr;
    if (position) *position = size_t(at - Entries.begin());
    return &*at;
}

bool TAviVideoStream::TImpl::CanStartAt(size_t position) {
    const TIndexEntry& entry = Entries[position];
    if (position == 0) return true;  // a fresh decoder starts there whatever the frame holds
    if (Palettised && !PaletteOfFrame.count(entry.Timestamp)) return false;
    switch (Rule) {
    case TRestartRule::AnyFrame: return true;
    case TRestartRule::KeyFlags: return entry.Key;
    case TRestartRule::FirstFrame: return false;
    case TRestartRule::VerifiedFrames: break;
    }
    if (StandsAlone[position] < 0) {
        std::string data;
        bool alone = false;
        if (entry.Size > 0 && entry.Size <= MaxChunkBytes && ReadChunkData(*Source, entry, data)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
            alone = Codec->id == AV_CODEC_ID_CINEPAK
                        ? CinepakFrameStandsAlone(bytes, data.size(), std::abs(Header.Bitmap.Height))
                        : MsVideo1FrameStandsAlone(bytes, data.size(), Header.Bitmap.Width, std::abs(Header.Bitmap.Height));
        }
        StandsAlone[position] = alone;
    }
    return StandsAlone[position] > 0;
}

// The frame to start decoding from for frame n, or INT64_MIN when none lies within reach.
int64_t TAviVideoStream::TImpl::RestartFor(int64_t n) {
    if (Entries.empty()) return Header.Info.Start;  // no index: only from the beginning
    size_t position = 0;
    auto at = std::upper_bound(Entries.begin(), Entries.end(), n,
                               [](int64_t t, const TIndexEntry& e) { return t < e.Timestamp; });
    if (at == Entries.begin()) return INT64_MIN;
    position = size_t(at - Entries.begin()) - 1;
    for (int tried = 0; tried < MaxPacketsPerFrame && n - Entries[position].Timestamp <= MaxPacketsPerFrame; ++tried) {
        if (CanStartAt(position)) return Entries[position].Timestamp;
        if (position == 0) break;
        --position;
    }
    return INT64_MIN;
}

bool TAviVideoStream::TImpl::Restart(int64_t start) {
    Live = false;
    Latest.reset();
    Pending.reset();
    LatestNumber = PendingNumber = INT64_MIN;
    Demuxer->SetBudget(FrameReadBudget);
    if (Entries.empty()) {
        std::string why;
        Demuxer = TAviDemuxer::Open(Source, why);  // without an index, from the top again
        if (!Demuxer) return false;
        Demuxer->Select(StreamIndex);
        Demuxer->SetBudget(FrameReadBudget);
    } else if (av_seek_frame(Demuxer->Context(), StreamIndex, start, AVSEEK_FLAG_ANY) < 0) {
        return false;
    }
    if (IntraOnly) {
        avcodec_flush_buffers(Decoder);
    } else {
        std::string why;  // a fresh decoder, so nothing of an earlier frame leaks into this one
        if (!OpenDecoder(why)) return false;
    }
    InjectPalette = false;
    if (Palettised) {
        if (auto known = PaletteOfFrame.find(start); known != PaletteOfFrame.end()) {
            PaletteToInject = Palettes[known->second];
            InjectPalette = true;
        } else if (!Header.Bitmap.Palette.empty()) {
            PaletteToInject.fill(0xFF000000u);
            std::copy(Header.Bitmap.Palette.begin(), Header.Bitmap.Palette.end(), PaletteToInject.begin());
            InjectPalette = true;
        }
    }
    Live = true;
    Draining = false;
    FedUpTo = start - 1;
    return true;
}

// The next frame out of the decoder, feeding it packets as needed; false when there is none
// before the end, the packet budget, or the point where frame n can no longer come.
bool TAviVideoStream::TImpl::NextOutput(TFramePtr& frame, int64_t& number, int64_t n, int& packets) {
    if (Pending) {
        frame = std::move(Pending);
        number = PendingNumber;
        return true;
    }
    TFramePtr out(av_frame_alloc());
    if (!out) return false;
    while (Live) {
        const int got = avcodec_receive_frame(Decoder, out.get());
        if (got == 0) {
            number = out->pts != AV_NOPTS_VALUE ? out->pts : out->pkt_dts != AV_NOPTS_VALUE ? out->pkt_dts : FedUpTo;
            frame = std::move(out);
            return true;
        }
        if (got != AVERROR(EAGAIN) || Draining) {
            Live = false;  // drained, or the decoder failed for good
            return false;
        }
        if (FedUpTo > n + ReorderSlack || ++packets > MaxPacketsPerFrame) return false;
        const int read = av_read_frame(Demuxer->Context(), Packet);
        if (read < 0) {
            Draining = true;
            avcodec_send_packet(Decoder, nullptr);
            continue;
        }
        if (Packet->stream_index != StreamIndex) {
            av_packet_unref(Packet);
            continue;
        }
        FedUpTo = Packet->dts != AV_NOPTS_VALUE ? Packet->dts : FedUpTo + 1;
        if (Packet->size > 0) {
            if (InjectPalette) {
                size_t size = 0;
                uint8_t* palette = av_packet_get_side_data(Packet, AV_PKT_DATA_PALETTE, &size);
                if (!palette || size != AVPALETTE_SIZE) {
                    palette = av_packet_new_side_data(Packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
                }
                if (palette) std::memcpy(palette, PaletteToInject.data(), AVPALETTE_SIZE);
                InjectPalette = false;
            }
            avcodec_send_packet(Decoder, Packet);  // a damaged frame gives no picture, nothing more
        }
        av_packet_unref(Packet);
    }
    return false;
}

void TAviVideoStream::TImpl::Remember(const AVFrame& frame, int64_t number) {
    if (!Palettised || frame.format != AV_PIX_FMT_PAL8 || !frame.data[1] || PaletteOfFrame.count(number)) return;
    size_t position = 0;
    if (!EntryAt(number, &position) || position == 0) return;
    if (Rule == TRestartRule::KeyFlags && !Entries[position].Key) return;
    if (Rule == TRestartRule::FirstFrame) return;
    TPalette palette;
    std::memcpy(palette.data(), frame.data[1], AVPALETTE_SIZE);
    if (Palettes.empty() || Palettes.back() != palette) {
        if (Palettes.size() >= MaxPalettes) return;
        Palettes.push_back(palette);
    }
    PaletteOfFrame[number] = uint32_t(Palettes.size() - 1);
}

const TFrameImage* TAviVideoStream::TImpl::Publish(const AVFrame& frame, int64_t number) {
    ImageNumber = INT64_MIN;
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0 || width > MaxFrameDimension || height > MaxFrameDimension ||
        int64_t(width) * height > MaxFramePixels)
        return nullptr;
    // The full-range ("J") forms are their limited-range twins with the range said apart: so
    // swscale takes its fast converters, which it keeps for the plain forms only.
    AVPixelFormat format = AVPixelFormat(frame.format);
    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    for (auto [full, plain] : {std::pair{AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P}, {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P},
                               {AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P}, {AV_PIX_FMT_YUVJ440P, AV_PIX_FMT_YUV440P},
                               {AV_PIX_FMT_YUVJ411P, AV_PIX_FMT_YUV411P}})
        if (format == full) {
            format = plain;
            fullRange = true;
        }
    // A context of our own making for each kind of picture: a cached one could be made anew at its
    // old address, without the range set on it.
    const bool bt709 = frame.colorspace == AVCOL_SPC_BT709;
    const std::array<int, 5> kind = {width, height, int(format), int(fullRange), int(bt709)};
    if (!Scaler || kind != ScalerKind) {
        sws_freeContext(Scaler);
        Scaler = sws_getContext(width, height, format, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
        if (!Scaler) return nullptr;
        sws_setColorspaceDetails(Scaler, sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        ScalerKind = kind;
    }
    Image.Width = width;
    Image.Height = height;
    Image.Pixels.resize(size_t(width) * height * 4);
    uint8_t* planes[4] = {Image.Pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    if (sws_scale(Scaler, frame.data, frame.linesize, 0, height, planes, strides) != height) return nullptr;
    // Pictures without alpha come out opaque; an alpha or palette source may carry any alpha.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL))) {
        uint8_t* pixels = Image.Pixels.data();
        const size_t size = Image.Pixels.size();
        for (size_t i = 3; i < size; i += 4) pixels[i] = 255;
    }
    ImageNumber = number;
    return &Image;
}

const TFrameImage* TAviVideoStream::TImpl::Decode(int64_t n) {
    // Go on from where the decoder stands unless a frame it could start from lies nearer.
    bool continues = Live && LatestNumber < n && n - FedUpTo <= MaxPacketsPerFrame;
    int64_t start = INT64_MIN;
    bool looked = false;
    if (continues && n > FedUpTo + 1) {
        start = RestartFor(n);
        looked = true;
        continues = start == INT64_MIN || start <= FedUpTo + 1;
    }
    if (!continues) {
        if (!looked) start = RestartFor(n);
        if (start == INT64_MIN || !Restart(start)) return nullptr;
    } else {
        Demuxer->SetBudget(FrameReadBudget);
    }
    if (Latest && LatestNumber == n) return Publish(*Latest, n);
    int packets = 0;
    TFramePtr frame;
    int64_t number = 0;
    while (NextOutput(frame, number, n, packets)) {
        Remember(*frame, number);
        if (number > n) {
            Pending = std::move(frame);
            PendingNumber = number;
            break;
        }
        Latest = std::move(frame);
        LatestNumber = number;
        if (number == n) return Publish(*Latest, n);
    }
    return nullptr;
}

TAviVideoStream::TAviVideoStream(std::unique_ptr<TImpl> impl) : Impl(std::move(impl)) {}
TAviVideoStream::~TAviVideoStream() = default;
const TAviStreamInfo& TAviVideoStream::Info() const { return Impl->Header.Info; }
const TBitmapInfo& TAviVideoStream::Format() const { return Impl->Header.Bitmap; }
int32_t TAviVideoStream::Start() const { return int32_t(Impl->Header.Info.Start); }
int32_t TAviVideoStream::Length() const { return int32_t(Impl->Header.Info.Length); }
int32_t TAviVideoStream::SampleToTime(int32_t frame) const {
    return AviSampleToTime(frame, Impl->Header.Info.Scale, Impl->Header.Info.Rate);
}
int32_t TAviVideoStream::TimeToSample(int32_t ms) const {
    return AviTimeToSample(ms, Impl->Header.Info.Scale, Impl->Header.Info.Rate);
}
std::string TAviVideoStream::CodecName() const { return Impl->Codec->name; }

const TFrameImage* TAviVideoStream::Frame(int32_t n) {
    TImpl& s = *Impl;
    if (n < Start() || int64_t(n) >= int64_t(Start()) + Length()) return nullptr;
    int64_t wanted = n;
    if (!s.Entries.empty()) {
        size_t position = 0;
        if (s.EntryAt(n, &position)) {
            // An empty chunk repeats the frame before it.
            for (int back = 0; s.Entries[position].Size == 0; ++back) {
                if (position == 0 || back >= MaxPacketsPerFrame) return nullptr;
                --position;
            }
            wanted = s.Entries[position].Timestamp;
        } else if (n < s.Entries.back().Timestamp) {
            return nullptr;
        }
        // Past the end of a cut index the chunks are read in order from the last frame it lists.
    }
    if (wanted == s.ImageNumber) return &s.Image;
    return s.Decode(wanted);
}

bool TAviVideoStream::TakeFrame(int32_t n, TFrameImage& picture) {
    if (!Frame(n)) return false;
    std::swap(Impl->Image, picture);
    Impl->ImageNumber = INT64_MIN;
    return true;
}

std::unique_ptr<TAviVideoStream> OpenVideoStream(std::shared_ptr<TByteSource> source, const TAviHeaders& headers,
                                                        size_t streamList, TAviOpenError& error, std::string& why) {
    auto s = std::make_unique<TAviVideoStream::TImpl>();
    s->Source = source;
    s->Header = headers.Streams[streamList];
    const TAviStreamInfo& info = s->Header.Info;
    const TBitmapInfo& bitmap = s->Header.Bitmap;
    error = TAviOpenError::NotAvi;
    if (info.Start > uint32_t(INT32_MAX) || info.Length > uint32_t(INT32_MAX) - info.Start) {
        why = "the video stream's start or length is out of range";
        return nullptr;
    }
    const int64_t height = std::abs(int64_t(bitmap.Height));
    if (bitmap.Width <= 0 || height == 0 || bitmap.Width > MaxFrameDimension || height > MaxFrameDimension ||
        bitmap.Width * height > MaxFramePixels) {
        why = "the video frame size is out of range";
        return nullptr;
    }
    s->Demuxer = TAviDemuxer::Open(source, why);
    if (!s->Demuxer) return nullptr;
    s->StreamIndex = FFmpegStreamOf(headers, streamList, s->Demuxer->Context());
    if (s->StreamIndex < 0) {
        why = "FFmpeg finds no video stream where the headers put it";
        return nullptr;
    }
    s->Demuxer->Select(s->StreamIndex);
    AVStream* stream = s->Demuxer->Context()->streams[s->StreamIndex];
    error = TAviOpenError::NoDecoder;
    s->Codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!s->Codec) {
        why = "no decoder for the video codec '" + FourCCText(bitmap.Compression ? bitmap.Compression : info.FccHandler) + "'";
        return nullptr;
    }
    s->Parameters = avcodec_parameters_alloc();
    s->Packet = av_packet_alloc();
    if (!s->Parameters || !s->Packet || avcodec_parameters_copy(s->Parameters, stream->codecpar) < 0) {
        why = "out of memory";
        return nullptr;
    }
    if (!s->OpenDecoder(why)) return nullptr;

    s->Entries = s->Demuxer->Index(s->StreamIndex);
    std::stable_sort(s->Entries.begin(), s->Entries.end(),
                     [](const TIndexEntry& a, const TIndexEntry& b) { return a.Timestamp < b.Timestamp; });
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(s->Codec->id);
    s->IntraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    s->Palettised = bitmap.BitCount >= 1 && bitmap.BitCount <= 8;
    const bool someKey = std::any_of(s->Entries.begin(), s->Entries.end(), [](auto& e) { return e.Key; });
    const bool someNotKey = std::any_of(s->Entries.begin(), s->Entries.end(), [](auto& e) { return !e.Key; });
    if (s->IntraOnly)
        s->Rule = TRestartRule::AnyFrame;
    else if (s->Codec->id == AV_CODEC_ID_CINEPAK || (s->Codec->id == AV_CODEC_ID_MSVIDEO1 && bitmap.BitCount == 16))
        s->Rule = TRestartRule::VerifiedFrames;
    else if (someKey && someNotKey)
        s->Rule = TRestartRule::KeyFlags;
    else
        s->Rule = TRestartRule::FirstFrame;
    s->StandsAlone.assign(s->Rule == TRestartRule::VerifiedFrames ? s->Entries.size() : 0, -1);
    error = TAviOpenError::None;
    return std::make_unique<TAviVideoStream>(std::move(s));
}
