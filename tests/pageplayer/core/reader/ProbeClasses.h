/*
 * Declares small Qt classes whose properties the reader tests can find and set by name through the
 * meta-object system. TProbe carries the properties, from plain numbers to events, and most of
 * them are bound straight to public fields, so a test can compare a field with what was read.
 * Lines and Items are handed out as pointers to members of the probe, so whoever reads them fills
 * the probe's own objects. Probes share one log of names, to which Loaded adds.
 */
#pragma once
// Components with one published property of every kind, for the tables of the reader tests.

#include "pageplayer/toolkit/Classes.h"
#include "pageplayer/toolkit/Controls.h"

#include <QPoint>
#include <QVariant>

#include <string>
#include <vector>

// An element type of 40 names, of which a set can hold the first 32.
class TWideElements : public QObject {
    Q_OBJECT
public:
    // The enumerators run from 0 to 39, so w32 to w39 have no place in a 32-bit mask.
    enum class TWide {
        w00, w01, w02, w03, w04, w05, w06, w07, w08, w09, w10, w11, w12, w13, w14, w15, w16, w17, w18, w19,
        w20, w21, w22, w23, w24, w25, w26, w27, w28, w29, w30, w31, w32, w33, w34, w35, w36, w37, w38, w39
    };
    Q_ENUM(TWide)
    enum class TWideBit : uint32_t { w00 = 1u << 0, w01 = 1u << 1, w31 = 1u << 31 };
    // The flags are 32 bits wide and bit n stands for element n: w31 is 1u << 31, the highest that
    // fits.
    Q_DECLARE_FLAGS(TWideSet, TWideBit)
    Q_FLAG(TWideSet)
};

class TProbeItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray Caption MEMBER Caption)
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    using inherited = TCollectionItem;
    explicit TProbeItem(QObject* parent = nullptr) : TCollectionItem(parent) {}
    QByteArray Caption;
    int Tag = 0;
};

class TProbe : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Int MEMBER Int)
    Q_PROPERTY(short Small MEMBER Small)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TCursor Cursor MEMBER Cursor)
    Q_PROPERTY(TFontCharset Charset MEMBER Charset)
    Q_PROPERTY(char Char MEMBER Char)
    Q_PROPERTY(Tk::TAlign Enum MEMBER Enum)
    Q_PROPERTY(bool Bool MEMBER Bool)
    Q_PROPERTY(double Float MEMBER Float)
    Q_PROPERTY(float Single MEMBER Single)
    Q_PROPERTY(QByteArray Text MEMBER Text)
    Q_PROPERTY(Tk::TFontStyles Set MEMBER Set)
    Q_PROPERTY(TWideElements::TWideSet Wide MEMBER Wide)
    Q_PROPERTY(TStrings* Lines READ GetLines WRITE SetLines)
    Q_PROPERTY(TControl* Ref READ GetRef WRITE SetRef)
    Q_PROPERTY(TCollection* Items READ GetItems WRITE SetItems)
    Q_PROPERTY(TNotifyEvent OnNotify MEMBER OnNotify)
    Q_PROPERTY(TMouseEvent OnMouse MEMBER OnMouse)
    Q_PROPERTY(TKeyEvent OnKey MEMBER OnKey)
    Q_PROPERTY(QVariant Variant MEMBER Variant)
    Q_PROPERTY(int ReadOnly READ GetReadOnly)
    Q_PROPERTY(QPoint Unknown MEMBER Unknown)
public:
    using inherited = TComponent;
    explicit TProbe(TComponent* owner) : TComponent(owner) {}

    // Names of the probes whose after-loading step ran, in order.
    static std::vector<std::string>& LoadedLog() {
        // One list for the whole process, created on the first call. Names stay in it from test to
        // test until somebody clears it.
        static std::vector<std::string> log;
        return log;
    }
    void Loaded() override {
        // The base class step comes first, so the name is logged after it has returned.
        TComponent::Loaded();
        LoadedLog().push_back(GetName().toStdString());
    }

    TStrings* GetLines() { return &Lines; }
    // Works on the probe's own list, so a pointer got earlier from GetLines stays valid.
    void SetLines(TStrings* lines) { Lines.Assign(lines); }
    TCollection* GetItems() { return &Items; }
    // Ignores its argument. The setter makes the property writable for the meta-object, while
    // Items itself is never replaced.
    void SetItems(TCollection*) {}
    TControl* GetRef() const { return Ref; }
    void SetRef(TControl* ref) { Ref = ref; }
    // The property has no WRITE part, so Qt reports it as not writable and a write through the
    // meta-object fails.
    int GetReadOnly() const { return 7; }

    int Int = 0;
    short Small = 0;
    TColor Color = TColor(0);
    TCursor Cursor = TCursor(0);
    TFontCharset Charset = TFontCharset(0);
    char Char = 0;
    Tk::TAlign Enum = Tk::TAlign::alNone;
    bool Bool = false;
    double Float = 0;
    float Single = 0;
    QByteArray Text;
    Tk::TFontStyles Set;
    TWideElements::TWideSet Wide;
    TStrings Lines;
    // Becomes null by itself when the control is destroyed. The property type is the plain
    // pointer, hence the getter and setter.
    QPointer<TControl> Ref;
    // The factory gives the collection TProbeItem objects without a parent, so new items have
    // Caption and Tag to set.
    TCollection Items{[] { return std::make_unique<TProbeItem>(); }};
    TNotifyEvent OnNotify;
    TMouseEvent OnMouse;
    TKeyEvent OnKey;
    QVariant Variant;
    QPoint Unknown;
};
