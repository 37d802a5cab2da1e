/*
 * Declares a progress bar whose range and position are integers exposed as Qt properties. Min and
 * Max both go through SetParams, which refuses an inverted range before it stores anything, and
 * Position goes through SetPosition, which clamps. So FMin <= FMax holds when std::clamp is
 * called, as that function requires. Nothing is drawn here: a change reaches the view through
 * Invalidate.
 */
#pragma once
// The progress bar.

#include "pageplayer/toolkit/Controls.h"

// An operation or a value a control refuses.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// The class name comes from metaObject(), so a derived class with its own Q_OBJECT is reported
// under its own name.
inline constexpr const char* SPropertyOutOfRange = "%s property out of range";

// Orientation, Smooth and Step are MEMBER properties, which Qt writes straight to the field, so
// setting them runs none of the checks or paint requests that Min, Max and Position have. The
// Default: strings repeat initial field values as text; change both together.
class TProgressBar : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(int BorderWidth MEMBER FBorderWidth)
    Q_PROPERTY(TCursor DragCursor MEMBER FDragCursor)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(int Min READ GetMin WRITE SetMin)
    Q_PROPERTY(int Max READ GetMax WRITE SetMax)
    Q_PROPERTY(Tk::TProgressBarOrientation Orientation MEMBER FOrientation)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(int Position READ GetPosition WRITE SetPosition)
    Q_PROPERTY(bool Smooth MEMBER FSmooth)
    Q_PROPERTY(int Step MEMBER FStep)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(short TabOrder READ GetTabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop MEMBER FTabStop)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER FOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER FOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDock MEMBER FOnEndDock)
    Q_PROPERTY(TEndDragEvent OnEndDrag MEMBER FOnEndDrag)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER FOnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER FOnExit)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(TStartDockEvent OnStartDock MEMBER FOnStartDock)
    Q_PROPERTY(TStartDragEvent OnStartDrag MEMBER FOnStartDrag)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:BorderWidth", "0")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:Min", "0")
    Q_CLASSINFO("Default:Max", "100")
    Q_CLASSINFO("Default:Orientation", "pbHorizontal")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:Position", "0")
    Q_CLASSINFO("Default:Smooth", "False")
    Q_CLASSINFO("Default:Step", "10")
    Q_CLASSINFO("Default:TabOrder", "-1")
    Q_CLASSINFO("Default:TabStop", "False")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TWinControl;
    explicit TProgressBar(TComponent* owner);

    int GetMin() const { return FMin; }
    // Moving the range up needs Max first: from 0..100 to 150..200, SetMin(150) raises, while
    // SetMax(200) and then SetMin(150) passes.
    void SetMin(int v) { SetParams(v, FMax); }
    int GetMax() const { return FMax; }
    // Moving it down needs Min first: from 150..200 to 0..100, SetMax(100) raises against the
    // minimum of 150.
    void SetMax(int v) { SetParams(FMin, v); }
    int GetPosition() const { return FPosition; }
    // Kept within Min..Max.
    void SetPosition(int v);

protected:
    // Raises SPropertyOutOfRange with the class name for a maximum below the minimum. Each of Min
    // and Max is checked against the other's value at that moment, in a stream too (Min comes
    // first). The position is brought into the new range.
    void SetParams(int min, int max);

    // These start as a valid range because the first SetMin or SetMax is checked against them.
    int FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
    Tk::TProgressBarOrientation FOrientation = Tk::TProgressBarOrientation::pbHorizontal;
    bool FSmooth = false;
};
