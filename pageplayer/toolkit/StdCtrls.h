/*
 * Declares the label, button and memo controls that page streams can fill. The TCustom classes
 * hold the state, and the final classes mostly add the list of properties that a stream may name.
 * Values travel from the stream through the property system into the fields, either by a setter
 * that also repaints or, for MEMBER properties, directly. Starting values come from the field
 * initialisers and then the constructors, which run from base to derived. The Default texts repeat
 * those values and have to be kept equal to them by hand.
 */
#pragma once
// Labels, push buttons and memos.

#include "pageplayer/toolkit/Controls.h"

// Holds what a label's look depends on. Each setter that affects drawing goes through Store, so a
// new visual option should do the same, or a change will not reach the screen until something else
// repaints. FAlignment is not declared here: it comes from a base class and is shared with TMemo.
class TCustomLabel : public TGraphicControl {
    Q_OBJECT
public:
    using inherited = TGraphicControl;
    explicit TCustomLabel(TComponent* owner);

    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on) { Store(FAutoSize, on); }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool on) { Store(FTransparent, on); }
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool on) { Store(FShowAccelChar, on); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool on) { Store(FWordWrap, on); }
    Tk::TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(Tk::TAlignment a) { Store(FAlignment, a); }
    Tk::TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(Tk::TTextLayout l) { Store(FLayout, l); }
    TWinControl* GetFocusControl() const { return FFocusControl; }
    // Bypasses Store, so no repaint follows; the linked control is a reference and not part of the
    // label's own drawing state.
    void SetFocusControl(TWinControl* c) { FFocusControl = c; }

protected:
    // T is deduced from both arguments, so field and value must have the same type; passing an int
    // for a bool field does not compile.
    template <class T>
    void Store(T& field, const T& value) {
        // Equal values cause no repaint: on a new label SetWordWrap(false) does nothing, while
        // SetWordWrap(true) stores the value and invalidates. This keeps loading a stream full of
        // default values cheap.
        if (field == value)
            return;
        field = value;
        // Comes after the assignment, so that a repaint can only see the new value.
        Invalidate();
    }

    // These starting values must agree with the Default entries of TLabel, here "True" for
    // AutoSize.
    bool FAutoSize = true;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    bool FWordWrap = false;
    Tk::TTextLayout FLayout = Tk::TTextLayout::tlTop;
    // Does not own the control. It becomes null by itself when the control is destroyed, so users
    // of GetFocusControl must expect nullptr even after a control was set.
    QPointer<TWinControl> FFocusControl;
};

// Makes the label's settings reachable by name. Properties such as Caption, Layout or WordWrap
// name a setter; Anchors, the drag settings and the events are MEMBER properties, so writing them
// only changes the field. FocusControl holds a pointer to another control, which the label neither
// owns nor creates.
class TLabel : public TCustomLabel {
    Q_OBJECT
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(Tk::TAlignment Alignment READ GetAlignment WRITE SetAlignment)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
    Q_PROPERTY(Tk::TBiDiMode BiDiMode MEMBER FBiDiMode)
    Q_PROPERTY(QByteArray Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(TCursor DragCursor MEMBER FDragCursor)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(TWinControl* FocusControl READ GetFocusControl WRITE SetFocusControl)
    Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(bool ParentBiDiMode MEMBER FParentBiDiMode)
    Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ShowAccelChar READ GetShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Transparent READ GetTransparent WRITE SetTransparent)
    Q_PROPERTY(Tk::TTextLayout Layout READ GetLayout WRITE SetLayout)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(bool WordWrap READ GetWordWrap WRITE SetWordWrap)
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
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Alignment", "taLeftJustify")
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:AutoSize", "True")
    Q_CLASSINFO("Default:Color", "clWindow")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:ParentColor", "True")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:ShowAccelChar", "True")
    Q_CLASSINFO("Default:Transparent", "False")
    Q_CLASSINFO("Default:Layout", "tlTop")
    Q_CLASSINFO("Default:Visible", "True")
    Q_CLASSINFO("Default:WordWrap", "False")
public:
    using inherited = TCustomLabel;
    // Nothing to add: the 65 by 17 size comes from the TCustomLabel constructor.
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// An empty layer between TWinControl and TButton; code can test for it to recognise button-like
// controls without naming TButton.
class TButtonControl : public TWinControl {
    Q_OBJECT
public:
    using inherited = TWinControl;
    explicit TButtonControl(TComponent* owner) : TWinControl(owner) {}
};

// Publishes the push button's settings. No Color or ParentColor is declared at this level, unlike
// in TLabel and TMemo. Cancel, Default and ModalResult are plain MEMBER values stored in this
// class; the caption, font and enabled state use the accessors of the base classes. TabStop has
// the Default "True" because the constructor switches FTabStop on.
class TButton : public TButtonControl {
    Q_OBJECT
    Q_PROPERTY(TBasicAction* Action READ GetAction WRITE SetAction)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(Tk::TBiDiMode BiDiMode MEMBER FBiDiMode)
    Q_PROPERTY(bool Cancel MEMBER FCancel)
    Q_PROPERTY(QByteArray Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(bool Default MEMBER FDefault)
    Q_PROPERTY(TCursor DragCursor MEMBER FDragCursor)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(int ModalResult MEMBER FModalResult)
    Q_PROPERTY(bool ParentBiDiMode MEMBER FParentBiDiMode)
    Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(short TabOrder READ GetTabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop MEMBER FTabStop)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER FOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER FOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDock MEMBER FOnEndDock)
    Q_PROPERTY(TEndDragEvent OnEndDrag MEMBER FOnEndDrag)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER FOnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER FOnExit)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(TKeyEvent OnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(TStartDockEvent OnStartDock MEMBER FOnStartDock)
    Q_PROPERTY(TStartDragEvent OnStartDrag MEMBER FOnStartDrag)
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:Cancel", "False")
    Q_CLASSINFO("Default:Default", "False")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:ModalResult", "0")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:TabOrder", "-1")
    Q_CLASSINFO("Default:TabStop", "True")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TButtonControl;
    // Sets a size of 75 by 25 and makes the button a tab stop, in line with the TabStop entry
    // above.
    explicit TButton(TComponent* owner);

protected:
    bool FCancel = false;
    // Behind the property named Default, which has nothing to do with the "Default:" prefix of the
    // class info entries; "Default:Default" is the starting value of this field.
    bool FDefault = false;
    // Starts at 0, the value named in the ModalResult entry. It is an open int, so the property
    // accepts numbers without a range check.
    int FModalResult = 0;
};

// Base of the text controls. TabStop is the one property published at this level, together with
// its Default entry; Qt properties are inherited, so TMemo offers TabStop although its own long
// list does not mention it. The other fields stay unpublished until a derived class names them, as
// TMemo does.
class TCustomEdit : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool TabStop MEMBER FTabStop)
    Q_CLASSINFO("Default:TabStop", "True")
public:
    using inherited = TWinControl;
    // Besides the size it sets the tab stop and an own window colour, so derived classes start
    // with ParentColor off.
    explicit TCustomEdit(TComponent* owner);

protected:
    // From here on the fields carry the starting values that TMemo repeats as Default entries; a
    // change here has to be made there too.
    Tk::TBorderStyle FBorderStyle = Tk::TBorderStyle::bsSingle;
    bool FHideSelection = true;
    int FMaxLength = 0;
    bool FOEMConvert = false;
    bool FReadOnly = false;
    // The handler a page attaches to the OnChange property. It is separate from FLines.OnChange,
    // the internal hook that the TCustomMemo constructor uses to repaint.
    TNotifyEvent FOnChange;
};

// Adds the lines of text and the multi-line options to the edit. The text lives in FLines, whose
// change hook invalidates the control, so code that alters the lines need not ask for a repaint
// itself.
class TCustomMemo : public TCustomEdit {
    Q_OBJECT
public:
    using inherited = TCustomEdit;
    explicit TCustomMemo(TComponent* owner);

    // Gives the live list, not a copy: edits made through the pointer change the memo at once. It
    // is a member, so the caller must not delete it or keep it beyond the memo's life.
    TStrings* GetLines() { return &FLines; }
    // Copies the contents; the list passed in stays the caller's.
    void SetLines(TStrings* lines) { FLines.Assign(lines); }

protected:
    // Its OnChange holds a lambda that captures this memo. Assigning another handler there would
    // replace the repaint, so wrap the existing one instead.
    TStrings FLines;
    Tk::TScrollStyle FScrollBars = Tk::TScrollStyle::ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    // Unrelated to the label's field of the same name and starting the other way round: a memo
    // wraps, a label does not.
    bool FWordWrap = true;
};

// Publishes the memo's settings, partly its own and partly fields that TCustomEdit holds.
// ParentColor has the Default "False", where TLabel has "True", because the edit constructor gives
// the control its own colour. WordWrap, ScrollBars and Alignment are MEMBER properties here, so
// unlike the label's WordWrap and Alignment they change without a repaint request. Lines works by
// copying: writing the property assigns into the memo's list, and reading it yields a pointer to
// that list.
class TMemo : public TCustomMemo {
    Q_OBJECT
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(Tk::TAlignment Alignment MEMBER FAlignment)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(Tk::TBiDiMode BiDiMode MEMBER FBiDiMode)
    Q_PROPERTY(Tk::TBorderStyle BorderStyle MEMBER FBorderStyle)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(bool Ctl3D READ GetCtl3D WRITE SetCtl3D)
    Q_PROPERTY(TCursor DragCursor MEMBER FDragCursor)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(bool HideSelection MEMBER FHideSelection)
    Q_PROPERTY(Tk::TImeMode ImeMode MEMBER FImeMode)
    Q_PROPERTY(QByteArray ImeName MEMBER FImeName)
    Q_PROPERTY(TStrings* Lines READ GetLines WRITE SetLines)
    Q_PROPERTY(int MaxLength MEMBER FMaxLength)
    Q_PROPERTY(bool OEMConvert MEMBER FOEMConvert)
    Q_PROPERTY(bool ParentBiDiMode MEMBER FParentBiDiMode)
    Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentCtl3D READ GetParentCtl3D WRITE SetParentCtl3D)
    Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ReadOnly MEMBER FReadOnly)
    Q_PROPERTY(Tk::TScrollStyle ScrollBars MEMBER FScrollBars)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(short TabOrder READ GetTabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(bool WantReturns MEMBER FWantReturns)
    Q_PROPERTY(bool WantTabs MEMBER FWantTabs)
    Q_PROPERTY(bool WordWrap MEMBER FWordWrap)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER FOnChange)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER FOnDblClick)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER FOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER FOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDock MEMBER FOnEndDock)
    Q_PROPERTY(TEndDragEvent OnEndDrag MEMBER FOnEndDrag)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER FOnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER FOnExit)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(TKeyEvent OnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(TStartDockEvent OnStartDock MEMBER FOnStartDock)
    Q_PROPERTY(TStartDragEvent OnStartDrag MEMBER FOnStartDrag)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Alignment", "taLeftJustify")
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:BorderStyle", "bsSingle")
    Q_CLASSINFO("Default:Color", "clWindow")
    Q_CLASSINFO("Default:Ctl3D", "True")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:HideSelection", "True")
    Q_CLASSINFO("Default:ImeMode", "imDontCare")
    Q_CLASSINFO("Default:MaxLength", "0")
    Q_CLASSINFO("Default:OEMConvert", "False")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:ParentColor", "False")
    Q_CLASSINFO("Default:ParentCtl3D", "True")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:ReadOnly", "False")
    Q_CLASSINFO("Default:ScrollBars", "ssNone")
    Q_CLASSINFO("Default:TabOrder", "-1")
    Q_CLASSINFO("Default:Visible", "True")
    Q_CLASSINFO("Default:WantReturns", "True")
    Q_CLASSINFO("Default:WantTabs", "False")
    Q_CLASSINFO("Default:WordWrap", "True")
public:
    using inherited = TCustomMemo;
    // Size, colour, tab stop and the repaint hook are all set by the base constructors,
    // TCustomEdit first and then TCustomMemo.
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};
