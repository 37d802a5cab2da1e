/*
 * Implements font measures, the copying of fonts and pictures, and the checks on picture bytes
 * that come from outside. Picture bytes enter a TGraphic by Assign, by the "Data" block of a
 * stream or, for a TBitmap, from a file; these ways meet in SetData, which drops equal data and
 * otherwise calls OnChange. Blocks and files are checked before SetData, so a refused input leaves
 * the old picture in place.
 */
#include "pageplayer/toolkit/Graphics.h"

#include "common/Files.h"
#include "common/LittleEndian.h"
#include "pageplayer/toolkit/Filer.h"

#include <optional>

namespace {

// a * b / c rounded half away from zero, the screen's rule for points and pixels.
int MulDiv(int a, int b, int c) {
    // The 64-bit product cannot overflow for two ints. Half the divisor is added away from zero
    // because integer division truncates; c must be positive.
    int64_t product = int64_t(a) * b;
    int64_t half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

// Heights are negative for ordinary point sizes, hence the sign change: -11 gives (-792 - 48) / 96
// = -8, so size 8. The way back can miss: height -14 reads as size 11, and setting 11 gives -15.
// Height is therefore the stored property and Size is not.
int TFont::GetSize() const { return -MulDiv(FHeight, 72, PixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch, 72)); }

void TFont::Assign(const TPersistent* source) {
    auto* font = qobject_cast<const TFont*>(source);
    if (!font)
        return TPersistent::Assign(source);
    if (*this == *font)
        return;
    // Fields are written directly, not through the setters, so that OnChange runs once and sees
    // the complete new font.
    FCharset = font->FCharset;
    FColor = font->FColor;
    FHeight = font->FHeight;
    FName = font->FName;
    FPitch = font->FPitch;
    FStyle = font->FStyle;
    if (OnChange)
        OnChange();
}

bool TFont::operator==(const TFont& other) const {
    return FCharset == other.FCharset && FColor == other.FColor && FHeight == other.FHeight &&
           FName == other.FName && FPitch == other.FPitch && FStyle == other.FStyle;
}

void TGraphic::SetData(const QByteArray& data) {
    if (data == FData)
        return;
    FData = data;
    if (OnChange)
        OnChange();
}

void TGraphic::Assign(const TPersistent* source) {
    if (!source)
        return Clear();
    auto* graphic = qobject_cast<const TGraphic*>(source);
    // The class must match exactly; a derived or sibling picture, such as a TIcon given to a
    // TBitmap, is left to the base class.
    if (!graphic || graphic->metaObject() != metaObject())
        return TPersistent::Assign(source);
    SetData(graphic->FData);
}

void TGraphic::DefineProperties(TFiler& filer) {
    filer.DefineProperty("Data", [this](TReader& reader) { SetData(PictureFromBlock(reader.ReadBinary())); });
}

QByteArray PictureFromBlock(const QByteArray& block) {
    if (block.size() < 4)
        throw EPropertyError(SInvalidPropertyValue);
    // Read as signed, so 0xFFFFFFFF is -1 and counts as no picture.
    auto size = int32_t(LoadLE32(block.constData()));
    if (size <= 0)
        return {};
    // Bytes after the picture are tolerated: a 10-byte block with size 4 yields bytes 4 to 7,
    // while size 7 is refused because only 6 follow.
    if (size > block.size() - 4)
        throw EPropertyError(SInvalidPropertyValue);
    return block.mid(4, size);
}

bool IsWindowsBitmap(std::string_view bytes) {
    constexpr uint64_t FileHeaderSize = 14, CoreHeaderSize = 12, InfoHeaderSize = 40;
    const uint64_t size = bytes.size();
    // 26 bytes cover the file header and all the core header fields read below.
    if (size < FileHeaderSize + CoreHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const char* at = bytes.data();
    const uint64_t pixelsAt = LoadLE32(at + 10);
    const uint64_t headerSize = LoadLE32(at + 14);
    int64_t width, height;
    unsigned planes, bitCount;
    uint32_t compression = 0;
    if (headerSize == CoreHeaderSize) {
        width = LoadLE16(at + 18);
        height = LoadLE16(at + 20);
        planes = LoadLE16(at + 22);
        bitCount = LoadLE16(at + 24);
        if (bitCount == 16 || bitCount == 32)
            return false;
    } else if (headerSize >= InfoHeaderSize && headerSize <= size - FileHeaderSize) {
        // Signed here, unlike the core header: a negative height marks rows stored top-down.
        width = int32_t(LoadLE32(at + 18));
        height = int32_t(LoadLE32(at + 22));
        planes = LoadLE16(at + 26);
        bitCount = LoadLE16(at + 28);
        compression = LoadLE32(at + 30);
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || planes != 1)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    // The pixels may not start inside the headers. A start equal to size passes here but fails the
    // row check below, as there is at least one row.
    if (pixelsAt < FileHeaderSize + headerSize || pixelsAt > size)
        return false;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    switch (compression) {
    case 0:    // uncompressed
    case 3: {  // uncompressed with colour masks
        if (compression == 3 && bitCount != 16 && bitCount != 32)
            return false;
        // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32
        // bytes. Dividing the remaining bytes by the stride, which is at least 4, avoids the
        // overflow that rows * stride could hit.
        const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
        return rows <= (size - pixelsAt) / stride;
    }
    case 1:    // run-length coded rows, 8 or 4 bits; never top-down
    case 2:
        return bitCount == (compression == 1 ? 8u : 4u) && height > 0;
    default:
        return false;
    }
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    std::optional<std::string> bytes = ReadRegularFile(fileName, MaxBitmapFileSize);
    if (!bytes)
        throw EReadError(Format("Cannot open file %s", fileName));
    if (!IsWindowsBitmap(*bytes))
        throw EInvalidGraphic("Bitmap image is not valid");
    SetData(QByteArray::fromStdString(*bytes));
}
