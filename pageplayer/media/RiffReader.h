#pragma once
// The headers of an AVI file as it stores them: the main header and, for each stream, its
// 'strh' numbers and its 'strf' format record. Only the first RIFF ('AVI ') is read; OpenDML
// extensions ('AVIX') after it hold data, not headers.

#include "pageplayer/media/AudioStream.h"
#include "pageplayer/media/AviSource.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}
std::string FourCCText(uint32_t code);

struct TAviRect {
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The 'strh' chunk.
struct TAviStreamInfo {
    uint32_t FccType = 0;
    uint32_t FccHandler = 0;
    uint32_t Flags = 0;
    uint16_t Priority = 0;
    uint16_t Language = 0;
    uint32_t InitialFrames = 0;
    uint32_t Scale = 0;
    uint32_t Rate = 0;
    uint32_t Start = 0;
    uint32_t Length = 0;
    uint32_t SuggestedBufferSize = 0;
    uint32_t Quality = 0;
    uint32_t SampleSize = 0;
    TAviRect Frame;
};

// The BITMAPINFOHEADER of a video stream's 'strf', with the palette that follows it.
struct TBitmapInfo {
    int32_t Width = 0;
    int32_t Height = 0;  // negative: rows top-down
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    uint32_t ClrUsed = 0;
    std::vector<uint32_t> Palette;  // 0xAARRGGBB, alpha 255
};

struct TAviStreamHeader {
    TAviStreamInfo Info;
    std::string FormatBytes;  // the whole 'strf' chunk
    TBitmapInfo Bitmap;       // when Info.FccType is 'vids'
    TWaveFormat Wave;         // when Info.FccType is 'auds'
};

struct TAviHeaders {
    uint32_t MicroSecPerFrame = 0;
    uint32_t Flags = 0;
    uint32_t TotalFrames = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<TAviStreamHeader> Streams;  // in file order
};

enum class TRiffResult { Ok, NotAvi, Damaged };

// Bounds-checked: a size that leaves its parent, a header larger than MaxHeaderListBytes or a
// stream without 'strh' makes the file Damaged; why says which.
constexpr uint32_t MaxHeaderListBytes = 1 << 20;
constexpr size_t MaxStreams = 64;
TRiffResult ReadAviHeaders(TByteSource& source, TAviHeaders& headers, std::string& why);
