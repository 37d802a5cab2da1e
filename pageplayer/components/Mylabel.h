/*
 * Holds the settings of a label's three-dimensional look: the effect, two shade colours and two
 * offsets. Most setters just pass the new value to Store. The light shade and its switch depend on
 * each other, so they have setters of their own: while the switch is on, the shade reads as white
 * and the earlier colour waits in a second field.
 */
#pragma once
// The 3D label: a label whose caption can be drawn engraved, embossed or with a drop shadow.

#include "pageplayer/toolkit/StdCtrls.h"

class TmyLabel3d : public TLabel {
    Q_OBJECT
public:
    enum class T3DEffect : uint8_t { Normal3d, Resit3d, Raised3d, Shadowed3d };
    // Lets the property system convert the effects to and from their names, so renaming one
    // changes the text that stands for it, as in the AStyle3D default below.
    Q_ENUM(T3DEffect)

private:
    Q_PROPERTY(T3DEffect AStyle3D READ GetAStyle3D WRITE SetAStyle3D)
    Q_PROPERTY(TColor AShadeRightBottom READ GetAShadeRightBottom WRITE SetAShadeRightBottom)
    Q_PROPERTY(TColor AShadeLeftTop READ GetAShadeLeftTop WRITE SetAShadeLeftTop)
    Q_PROPERTY(int AHShadeOffSet READ GetAHShadeOffSet WRITE SetAHShadeOffSet)
    Q_PROPERTY(int AVShadeOffSet READ GetAVShadeOffSet WRITE SetAVShadeOffSet)
    Q_PROPERTY(bool AShadeLTSet READ GetAShadeLTSet WRITE SetAShadeLTSet)
    Q_PROPERTY(TNotifyEvent OnMouseOut MEMBER FOnMouseOut)
    Q_CLASSINFO("Default:AStyle3D", "Normal3d")
    Q_CLASSINFO("Default:AShadeRightBottom", "8421504")
    Q_CLASSINFO("Default:AShadeLeftTop", "16777215")
    Q_CLASSINFO("Default:AHShadeOffSet", "5")
    Q_CLASSINFO("Default:AVShadeOffSet", "-5")
    Q_CLASSINFO("Default:AShadeLTSet", "True")
    Q_CLASSINFO("Default:ParentColor", "True")
    Q_CLASSINFO("Default:Transparent", "False")

public:
    using inherited = TLabel;
    explicit TmyLabel3d(TComponent* owner);

    T3DEffect GetAStyle3D() const { return FAStyle3D; }
    void SetAStyle3D(T3DEffect v) { Store(FAStyle3D, v); }
    TColor GetAShadeRightBottom() const { return FAShadeRightBottom; }
    void SetAShadeRightBottom(TColor v) { Store(FAShadeRightBottom, v); }
    // Gives the colour in force, which is white while AShadeLTSet is on; the kept one comes from
    // SavedShadeLeftTop.
    TColor GetAShadeLeftTop() const { return FAShadeLeftTop; }
    // Ignored while AShadeLTSet forces white.
    void SetAShadeLeftTop(TColor v);
    int GetAHShadeOffSet() const { return FAHShadeOffSet; }
    void SetAHShadeOffSet(int v) { Store(FAHShadeOffSet, v); }
    int GetAVShadeOffSet() const { return FAVShadeOffSet; }
    void SetAVShadeOffSet(int v) { Store(FAVShadeOffSet, v); }
    bool GetAShadeLTSet() const { return FAShadeLTSet; }
    // On: keeps the light shade and forces white; off: brings the kept shade back.
    void SetAShadeLTSet(bool on);
    TColor SavedShadeLeftTop() const { return FSavedShadeLeftTop; }

protected:
    TNotifyEvent FOnMouseOut;
    T3DEffect FAStyle3D = T3DEffect::Normal3d;
    // Equal parts of 128 in all three colour channels, a middle grey.
    TColor FAShadeRightBottom = TColor(8421504);
    TColor FAShadeLeftTop = TColor(16777215);
    // Written only when AShadeLTSet goes on, so after it goes off this still holds the last kept
    // shade.
    TColor FSavedShadeLeftTop = TColor(16777215);
    int FAHShadeOffSet = 5;
    int FAVShadeOffSet = -5;
    // Starts off, so the light shade can be set freely until the switch is turned on.
    bool FAShadeLTSet = false;
};

using T3DEffect = TmyLabel3d::T3DEffect;
