/*
 * A page stream sets this control by property name, and the state lands in plain fields of the
 * class. The picture itself is one TGraphic member: Graphic hands it out or copies into it, and
 * Picture() gives its raw bytes to whoever decodes them. The stored picture takes a second road:
 * DefineProperties reads it under the name "Data", and Loaded is the later step at which it is
 * taken up. The display options here, such as Stretch or Speed, are values for a view to read; no
 * code in the class body acts on them.
 */
#pragma once
// The animated GIF picture control: a windowless control that holds the bytes of one GIF file.
// Decoding and animation belong to its view.

#include "pageplayer/toolkit/Controls.h"

// Properties declared with MEMBER are read and written straight in the field, so setting Speed or
// Stretch through the property system runs no setter and triggers no repaint. Those with READ and
// WRITE go through the accessors. The Default entries are mere text to the compiler: a changed
// field initialiser, such as FSpeed = 100, needs the same change in its Default entry, or the two
// will disagree. CurrentFrame is marked STORED false because it is a playing position rather than
// a setting.
class TGIFImage : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(TCursor DragCursor MEMBER FDragCursor)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER FOnDblClick)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER FOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER FOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDock MEMBER FOnEndDock)
    Q_PROPERTY(TEndDragEvent OnEndDrag MEMBER FOnEndDrag)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(TStartDockEvent OnStartDock MEMBER FOnStartDock)
    Q_PROPERTY(TStartDragEvent OnStartDrag MEMBER FOnStartDrag)
    Q_PROPERTY(bool Animate MEMBER FAnimate)
    Q_PROPERTY(bool AutoSize MEMBER FAutoSize)
    Q_PROPERTY(bool Center MEMBER FCenter)
    Q_PROPERTY(int CurrentFrame MEMBER FCurrentFrame STORED false)
    Q_PROPERTY(bool DoubleBuffered MEMBER FDoubleBuffered)
    Q_PROPERTY(bool FirstImageOnly MEMBER FFirstImageOnly)
    Q_PROPERTY(TGraphic* Graphic READ GetGraphic WRITE SetGraphic)
    Q_PROPERTY(bool Loop MEMBER FLoop)
    Q_PROPERTY(bool Opaque MEMBER FOpaque)
    Q_PROPERTY(int Speed MEMBER FSpeed)
    Q_PROPERTY(bool Stretch MEMBER FStretch)
    Q_PROPERTY(bool StretchRatio MEMBER FStretchRatio)
    Q_PROPERTY(bool StretchBigOnly MEMBER FStretchBigOnly)
    Q_PROPERTY(bool Tile MEMBER FTile)
    Q_PROPERTY(bool Threaded MEMBER FThreaded)
    Q_PROPERTY(Tk::TThreadPriority ThreadPriority MEMBER FThreadPriority)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(QByteArray Version READ GetVersion WRITE SetVersion)
    Q_PROPERTY(TNotifyEvent OnChanging MEMBER FOnChanging)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER FOnChange)
    Q_PROPERTY(TProgressEvent OnProgress MEMBER FOnProgress)
    Q_PROPERTY(TNotifyEvent OnWrapAnimation MEMBER FOnWrapAnimation)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:Color", "clWindow")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:ParentColor", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:Visible", "True")
    Q_CLASSINFO("Default:Width", "105")
    Q_CLASSINFO("Default:Height", "105")
    Q_CLASSINFO("Default:Speed", "100")
    Q_CLASSINFO("Default:DoubleBuffered", "True")
    Q_CLASSINFO("Default:ThreadPriority", "tpNormal")
public:
    using inherited = TGraphicControl;
    explicit TGIFImage(TComponent* owner);

    // Points into the control, so it is never null, must not be deleted and dies with the control.
    TGraphic* GetGraphic() { return &FPicture; }
    // Copies the bytes rather than keeping the pointer; nullptr empties the picture. FPicture is a
    // plain TGraphic and Assign compares exact classes, so a TBitmap or TIcon is not copied here
    // but goes to TPersistent::Assign.
    void SetGraphic(TGraphic* graphic) { FPicture.Assign(graphic); }
    // The picture's GIF bytes; empty when there is no picture.
    const QByteArray& Picture() const { return FPicture.Data(); }
    QByteArray GetVersion() const { return "2.2"; }
    // Takes and drops the value. The setter has to exist so that the property is writable and a
    // stream that carries a Version can set it; reading still gives the constant.
    void SetVersion(const QByteArray&) {}

    // "Data": the stored picture, taken up once the stream has been read.
    void DefineProperties(TFiler& filer) override;
    // Runs after the properties are in, so the picture does not depend on where "Data" stands
    // among them.
    void Loaded() override;

protected:
    TGraphic FPicture;
    QByteArray FStoredData;
    // A separate flag, since an empty FStoredData cannot by itself tell "nothing was read" from
    // "an empty picture was read".
    bool FStoredDataRead = false;
    bool FAnimate = true;
    bool FAutoSize = false;
    bool FCenter = false;
    int FCurrentFrame = 0;
    bool FDoubleBuffered = true;
    bool FFirstImageOnly = false;
    bool FLoop = true;
    bool FOpaque = false;
    int FSpeed = 100;
    bool FStretch = false;
    bool FStretchRatio = false;
    bool FStretchBigOnly = false;
    bool FTile = false;
    bool FThreaded = false;
    Tk::TThreadPriority FThreadPriority = Tk::TThreadPriority::tpNormal;
    TNotifyEvent FOnChanging, FOnChange, FOnWrapAnimation;
    TProgressEvent FOnProgress;
};
