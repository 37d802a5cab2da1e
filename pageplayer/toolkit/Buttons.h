/*
 * Declares two buttons that each hold a TBitmap and publish their state as Qt properties.
 * Properties with a READ and WRITE pair pass through accessors, while MEMBER ones are read and
 * written directly in the field, so no setter runs for them. A new glyph count asks for a repaint
 * in SetNumGlyphs, and a changed glyph does so through the OnChange handler that each constructor
 * installs. The "Default:" class infos repeat the field initialisers as text, so the two have to
 * be changed together.
 */
#pragma once
// Buttons with a glyph: the windowed bit-map button and the windowless speed button.

#include "pageplayer/toolkit/StdCtrls.h"

class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(TBitmap* Glyph READ GetGlyph WRITE SetGlyph)
    Q_PROPERTY(Tk::TBitBtnKind Kind MEMBER FKind)
    Q_PROPERTY(Tk::TButtonLayout Layout MEMBER FLayout)
    Q_PROPERTY(int Margin MEMBER FMargin)
    Q_PROPERTY(quint8 NumGlyphs READ GetNumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(Tk::TButtonStyle Style MEMBER FStyle)
    Q_PROPERTY(int Spacing MEMBER FSpacing)
    Q_CLASSINFO("Default:Kind", "bkCustom")
    Q_CLASSINFO("Default:Layout", "blGlyphLeft")
    Q_CLASSINFO("Default:Margin", "-1")
    Q_CLASSINFO("Default:NumGlyphs", "1")
    Q_CLASSINFO("Default:Style", "bsAutoDetect")
    Q_CLASSINFO("Default:Spacing", "4")
public:
    using inherited = TButton;
    explicit TBitBtn(TComponent* owner);

    // The button keeps ownership: the pointer stays the same for the button's whole life and must
    // not be deleted.
    TBitmap* GetGlyph() { return &FGlyph; }
    // Goes through Assign instead of replacing the FGlyph object, so pointers handed out by
    // GetGlyph remain valid.
    void SetGlyph(TBitmap* glyph) { FGlyph.Assign(glyph); }
    quint8 GetNumGlyphs() const { return FNumGlyphs; }
    // 1 to 4 glyphs side by side in the bitmap; other counts are brought into that range.
    void SetNumGlyphs(quint8 count);

protected:
    // Held by value, so the OnChange handler, which captures the button's this pointer, goes away
    // together with the button.
    TBitmap FGlyph;
    Tk::TBitBtnKind FKind = Tk::TBitBtnKind::bkCustom;
    Tk::TButtonLayout FLayout = Tk::TButtonLayout::blGlyphLeft;
    int FMargin = -1;
    // SetNumGlyphs keeps this within 1 to 4; a derived class that writes it directly skips both
    // the clamp and the repaint.
    quint8 FNumGlyphs = 1;
    Tk::TButtonStyle FStyle = Tk::TButtonStyle::bsAutoDetect;
    int FSpacing = 4;
};

// Publishes inherited members such as FAnchors and FOnClick next to its own, which is why some
// MEMBER names have no field below; they are declared in the base classes.
class TSpeedButton : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(TBasicAction* Action READ GetAction WRITE SetAction)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(Tk::TBiDiMode BiDiMode MEMBER FBiDiMode)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(bool AllowAllUp MEMBER FAllowAllUp)
    Q_PROPERTY(int GroupIndex MEMBER FGroupIndex)
    Q_PROPERTY(bool Down MEMBER FDown)
    Q_PROPERTY(QByteArray Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(bool Flat MEMBER FFlat)
    Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(TBitmap* Glyph READ GetGlyph WRITE SetGlyph)
    Q_PROPERTY(Tk::TButtonLayout Layout MEMBER FLayout)
    Q_PROPERTY(int Margin MEMBER FMargin)
    Q_PROPERTY(quint8 NumGlyphs READ GetNumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(bool ParentBiDiMode MEMBER FParentBiDiMode)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(int Spacing MEMBER FSpacing)
    Q_PROPERTY(bool Transparent MEMBER FTransparent)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER FOnDblClick)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:AllowAllUp", "False")
    Q_CLASSINFO("Default:GroupIndex", "0")
    Q_CLASSINFO("Default:Down", "False")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:Flat", "False")
    Q_CLASSINFO("Default:Layout", "blGlyphLeft")
    Q_CLASSINFO("Default:Margin", "-1")
    Q_CLASSINFO("Default:NumGlyphs", "1")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:Spacing", "4")
    Q_CLASSINFO("Default:Transparent", "True")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TGraphicControl;
    explicit TSpeedButton(TComponent* owner);

    TBitmap* GetGlyph() { return &FGlyph; }
    void SetGlyph(TBitmap* glyph) { FGlyph.Assign(glyph); }
    quint8 GetNumGlyphs() const { return FNumGlyphs; }
    // Same range as in TBitBtn: 6 is stored as 4.
    void SetNumGlyphs(quint8 count);
    bool Down() const { return FDown; }
    TNotifyEvent GetOnClick() const { return FOnClick; }
    // Replaces the previous handler, as one is held at a time; the OnClick property writes the
    // same FOnClick.
    void SetOnClick(const TNotifyEvent& handler) { FOnClick = handler; }

protected:
    TBitmap FGlyph;
    bool FAllowAllUp = false;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FFlat = false;
    Tk::TButtonLayout FLayout = Tk::TButtonLayout::blGlyphLeft;
    int FMargin = -1;
    quint8 FNumGlyphs = 1;
    int FSpacing = 4;
    bool FTransparent = true;
};
