#include "pageplayer/toolkit/Graphics.h"

#include "common/LittleEndian.h"

#include "pageplayer/toolkit/Filer.h"


namespace {

// a * b / c rounded half away from zero, the screen's rule for points and pixels.
int MulDiv(int a, int b, int c) {
    int64_t product = int64_t(a) * b;
    int64_t half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

int TFont::GetSize() const { return -MulDiv(FHeight, 72, PixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch, 72)); }

void TFont::Assign(const TPersistent* source) {
    auto* font = qobject_cast<const TFont*>(source);
    if (!font)
        return TPersistent::Assign(source);
    if (*this == *font)
        return;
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
    auto size = int32_t(LoadLE32(block.constData()));
    if (size <= 0)
        return {};
    if (size > block.size() - 4)
        throw EPropertyError(SInvalidPropertyValue);
    return block.mid(4, size);
}
