#pragma once
// Colours, fonts and the pictures that page files carry as bytes.

#include "pageplayer/toolkit/Classes.h"
#include "pageplayer/toolkit/TkTypes.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

constexpr TColor SystemColor(int index) { return TColor(int32_t(0x80000000u | uint32_t(index))); }

constexpr TColor clBlack = TColor(0x000000);
constexpr TColor clGray = TColor(0x808080);
constexpr TColor clWhite = TColor(0xFFFFFF);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor clNone = TColor(0x1FFFFFFF);
constexpr TColor clDefault = TColor(0x20000000);

constexpr TCursor crDefault = TCursor(0);
constexpr TCursor crDrag = TCursor(-12);

constexpr TFontCharset DEFAULT_CHARSET = TFontCharset(1);

class TFont : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(TFontCharset Charset READ GetCharset WRITE SetCharset)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(QByteArray Name READ GetName WRITE SetName)
    Q_PROPERTY(Tk::TFontPitch Pitch READ GetPitch WRITE SetPitch)
    Q_PROPERTY(int Size READ GetSize WRITE SetSize STORED false)
    Q_PROPERTY(Tk::TFontStyles Style READ GetStyle WRITE SetStyle)
    Q_CLASSINFO("Default:Pitch", "fpDefault")
public:
    using inherited = TPersistent;
    // Fonts are measured for a 96 dpi screen.
    static constexpr int PixelsPerInch = 96;

    explicit TFont(QObject* parent = nullptr) : TPersistent(parent) {}

    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset v) { Set(FCharset, v); }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v) { Set(FColor, v); }
    int GetHeight() const { return FHeight; }
    void SetHeight(int v) { Set(FHeight, v); }
    QByteArray GetName() const { return FName; }
    void SetName(const QByteArray& v) { Set(FName, v); }
    Tk::TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(Tk::TFontPitch v) { Set(FPitch, v); }
    int GetSize() const;
    void SetSize(int points);
    Tk::TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(Tk::TFontStyles v) { Set(FStyle, v); }

    void Assign(const TPersistent* source) override;
    bool operator==(const TFont& other) const;

    // Called after every change; a control uses it to leave its parent's font.
    std::function<void()> OnChange;

private:
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange();
    }

    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    int FHeight = -11;
    QByteArray FName = "MS Sans Serif";
    Tk::TFontPitch FPitch = Tk::TFontPitch::fpDefault;
    Tk::TFontStyles FStyle;
};

// A picture kept as the bytes of its file; decoding is the view's.
class TGraphic : public TPersistent {
    Q_OBJECT
public:
    using inherited = TPersistent;
    explicit TGraphic(QObject* parent = nullptr) : TPersistent(parent) {}

    const QByteArray& Data() const { return FData; }
    bool Empty() const { return FData.isEmpty(); }
    void SetData(const QByteArray& data);
    void Clear() { SetData({}); }

    // nullptr clears the picture; another picture of the same class is copied.
    void Assign(const TPersistent* source) override;
    // "Data": a byte block holding a 4-byte size and then that many bytes of the file.
    void DefineProperties(TFiler& filer) override;

    std::function<void()> OnChange;

private:
    QByteArray FData;
};

// Bytes that are no picture of the class they are given to.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TBitmap : public TGraphic {
    Q_OBJECT
public:
    using inherited = TGraphic;
    explicit TBitmap(QObject* parent = nullptr) : TGraphic(parent) {}

    // Takes the bytes of a Windows bitmap file as the picture. Raises "Cannot open file %s" for
    // a file that cannot be read and "Bitmap image is not valid" for other bytes; either way the
    // picture held before stays.
    void LoadFromFile(const std::string& fileName);
};

// Files above this size are refused unread: glyphs and page pictures are far smaller.
constexpr int64_t MaxBitmapFileSize = 64 << 20;

// Whether bytes hold a Windows bitmap file: "BM", a core or info header that fits, a supported
// pixel format, and pixel rows that lie within the bytes.
bool IsWindowsBitmap(std::string_view bytes);

class TIcon : public TGraphic {
    Q_OBJECT
public:
    using inherited = TGraphic;
    explicit TIcon(QObject* parent = nullptr) : TGraphic(parent) {}
};

// The sized picture of a byte block: a 4-byte little-endian size, then that many bytes. A size
// of 0 or less is no picture; a size beyond the block is refused.
QByteArray PictureFromBlock(const QByteArray& block);
