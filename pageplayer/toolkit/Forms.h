/*
 * Declares the form classes and the scroll bar settings they carry. TScrollingWinControl owns two
 * TControlScrollBar objects, TCustomForm adds the window settings, the frame arithmetic and the
 * list of live forms, and TForm publishes the result as named properties. Outer size is what a
 * form stores; the client size is worked out from it and the border style at each call. References
 * to menus and controls are weak, while icon and scroll bars are parts of the form.
 */
#pragma once
// Forms: top-level windows. Every live form is listed, so that a form read from a stream can be
// given a name no other form bears.

#include "pageplayer/toolkit/Controls.h"

#include <string>
#include <vector>

// A form's scroll bar. Increment is a range of 1 to 32767, stored as a 16-bit number.
class TControlScrollBar : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int ButtonSize MEMBER ButtonSize)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(short Increment MEMBER Increment)
    Q_PROPERTY(quint16 Margin MEMBER Margin)
    Q_PROPERTY(bool ParentColor MEMBER ParentColor)
    Q_PROPERTY(int Position MEMBER Position)
    Q_PROPERTY(int Range MEMBER Range)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(bool Smooth MEMBER Smooth)
    Q_PROPERTY(Tk::TScrollBarStyle Style MEMBER Style)
    Q_PROPERTY(int ThumbSize MEMBER ThumbSize)
    Q_PROPERTY(bool Tracking MEMBER Tracking)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_CLASSINFO("Default:ButtonSize", "0")
    Q_CLASSINFO("Default:Color", "clBtnHighlight")
    Q_CLASSINFO("Default:Increment", "8")
    Q_CLASSINFO("Default:Margin", "0")
    Q_CLASSINFO("Default:ParentColor", "True")
    Q_CLASSINFO("Default:Position", "0")
    Q_CLASSINFO("Default:Range", "0")
    Q_CLASSINFO("Default:Size", "0")
    Q_CLASSINFO("Default:Smooth", "False")
    Q_CLASSINFO("Default:Style", "ssRegular")
    Q_CLASSINFO("Default:ThumbSize", "0")
    Q_CLASSINFO("Default:Tracking", "False")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TPersistent;
    // The initial values below agree with the Default entries above; change them in pairs.
    explicit TControlScrollBar(QObject* parent = nullptr) : TPersistent(parent) {}
    // Copies the settings one by one, so a new field has to be added there as well or it is lost
    // whenever a bar is assigned.
    void Assign(const TPersistent* source) override;

    int ButtonSize = 0;
    TColor Color = clBtnHighlight;
    // A short reaches exactly to the stated upper limit, 32767. The property stores without a
    // check, so keeping to the range is up to whoever writes it.
    short Increment = 8;
    quint16 Margin = 0;
    bool ParentColor = true;
    // Position and Range are independent numbers here; setting one neither limits nor moves the
    // other.
    int Position = 0;
    int Range = 0;
    int Size = 0;
    bool Smooth = false;
    Tk::TScrollBarStyle Style = Tk::TScrollBarStyle::ssRegular;
    int ThumbSize = 0;
    bool Tracking = false;
    bool Visible = true;
};

// Gives a window control its two scroll bars, published here and so inherited as properties by
// every form.
class TScrollingWinControl : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TControlScrollBar* HorzScrollBar READ GetHorzScrollBar WRITE SetHorzScrollBar)
    Q_PROPERTY(TControlScrollBar* VertScrollBar READ GetVertScrollBar WRITE SetVertScrollBar)
public:
    using inherited = TWinControl;
    explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

    // Points into the control itself: the caller must not delete it, and it is valid only as long
    // as the control lives.
    TControlScrollBar* GetHorzScrollBar() { return &FHorzScrollBar; }
    // Copies the settings into the control's own bar and does not keep the pointer, so pointers
    // handed out by the getter stay good. Assigning the control's own bar to itself changes
    // nothing.
    void SetHorzScrollBar(TControlScrollBar* v) { FHorzScrollBar.Assign(v); }
    TControlScrollBar* GetVertScrollBar() { return &FVertScrollBar; }
    void SetVertScrollBar(TControlScrollBar* v) { FVertScrollBar.Assign(v); }

protected:
    // Held by value and made without a QObject parent, so they do not appear among the control's
    // children.
    TControlScrollBar FHorzScrollBar, FVertScrollBar;
    bool FAutoScroll = true;
};

// Carries the state and behaviour of a form but publishes none of it; TForm does that. Its fields
// are protected so that TForm's MEMBER properties can reach them.
class TCustomForm : public TScrollingWinControl {
    Q_OBJECT
public:
    using inherited = TScrollingWinControl;
    // A new form is hidden, measures 320 by 240 with its frame, and is on the list of forms.
    explicit TCustomForm(TComponent* owner);
    // Takes the form off the list, so that a later search cannot return a dead pointer.
    ~TCustomForm() override;

    // The form of that name, compared without regard to case, other than except.
    static TCustomForm* FindForm(std::string_view name, const TCustomForm* except = nullptr);
    // Refers to the live list, not a copy. Creating or destroying a form changes it and can
    // invalidate iterators, so a loop that may do either should walk a copy.
    static const std::vector<TCustomForm*>& Forms();
    // name, or name_1, name_2 ... the first that no other form bears.
    static QByteArray UniqueName(const QByteArray& name, const TCustomForm* except);

    // FrameWidth covers both sides together and is subtracted once: 320 - 8 = 312 for a bsSizeable
    // form.
    int GetClientWidth() const { return FWidth - FrameWidth(); }
    // Reading ClientWidth and BorderStyle from a stream in either order gives the same size,
    // because SetBorderStyle keeps the client area. With a client width of 400 the outer width is
    // 408 under bsSizeable and 400 under bsNone. An outer width set before the style would change
    // with it.
    void SetClientWidth(int v) { SetWidth(v + FrameWidth()); }
    int GetClientHeight() const { return FHeight - FrameHeight(); }
    // Adds the frame of the current style, for example 213 + 27 = 240 for bsSizeable.
    void SetClientHeight(int v) { SetHeight(v + FrameHeight()); }
    Tk::TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    // Keeps the client size: the frame changes around it.
    void SetBorderStyle(Tk::TFormBorderStyle style);
    int GetPixelsPerInch() const { return FPixelsPerInch; }
    // Stores the number only; no control or font is rescaled by it.
    void SetPixelsPerInch(int v) { FPixelsPerInch = v; }
    // Has no setter: the value is 13 until DefineProperties reads another from the stream.
    int TextHeight() const { return FTextHeight; }
    Tk::TPosition GetPosition() const { return FPosition; }
    // Records the setting and does not move the form.
    void SetPosition(Tk::TPosition v) { FPosition = v; }
    TIcon* GetIcon() { return &FIcon; }
    // Copies into the form's own icon, so the object returned by GetIcon stays the same one.
    void SetIcon(TIcon* icon) { FIcon.Assign(icon); }
    // Null when none is set or when that control has since been destroyed.
    TWinControl* GetActiveControl() const { return FActiveControl; }
    // Remembers the control; it does not itself shift the focus and does not check that the
    // control belongs to this form.
    void SetActiveControl(TWinControl* c) { FActiveControl = c; }
    // Defined in the source file because the stored pointer has to be cast back to TMainMenu.
    TMainMenu* GetMenu() const;
    void SetMenu(TMainMenu* menu);
    TMenuItem* GetObjectMenuItem() const { return FObjectMenuItem; }
    // The item stays the property of its owner; the form only refers to it.
    void SetObjectMenuItem(TMenuItem* item) { FObjectMenuItem = item; }
    TMenuItem* GetWindowMenu() const { return FWindowMenu; }
    void SetWindowMenu(TMenuItem* item) { FWindowMenu = item; }
    bool GetOldCreateOrder() const { return FOldCreateOrder; }
    bool GetScaled() const { return FScaled; }

    // Adds TextHeight and IgnoreFontProperty, which are not published, to what the base class
    // reads. An override must call this one, or both go unread.
    void DefineProperties(TFiler& filer) override;

protected:
    // The window frame around the client area, as a classic desktop draws it.
    int FrameWidth() const;
    // Differs from the width because all styles but bsNone add a further 16 or 19: bsSizeable
    // gives 8 + 19 = 27 and bsToolWindow 6 + 16 = 22.
    int FrameHeight() const;

    Tk::TBorderIcons FBorderIcons = Tk::TBorderIcon::biSystemMenu | Tk::TBorderIcon::biMinimize | Tk::TBorderIcon::biMaximize;
    // Starts as bsSizeable, so the first bounds set in the constructor already count its frame.
    // Change it through SetBorderStyle; a direct write would alter the client size.
    Tk::TFormBorderStyle FBorderStyle = Tk::TFormBorderStyle::bsSizeable;
    Tk::TDefaultMonitor FDefaultMonitor = Tk::TDefaultMonitor::dmActiveForm;
    Tk::TFormStyle FFormStyle = Tk::TFormStyle::fsNormal;
    QByteArray FHelpFile;
    TIcon FIcon;
    bool FKeyPreview = false;
    // Read and kept: the player raises no OnCreate whose order it would decide.
    bool FOldCreateOrder = false;
    int FPixelsPerInch = 96;
    // Filled from the stream by DefineProperties and readable through TextHeight.
    int FTextHeight = 13;
    Tk::TPosition FPosition = Tk::TPosition::poDesigned;
    Tk::TPrintScale FPrintScale = Tk::TPrintScale::poProportional;
    // A plain flag: setting it causes no scaling in this class.
    bool FScaled = true;
    Tk::TWindowState FWindowState = Tk::TWindowState::wsNormal;
    // QPointers become null when their object is destroyed, so the form neither owns these objects
    // nor is left with a dangling pointer, whatever the order of destruction.
    QPointer<TWinControl> FActiveControl;
    // Typed more widely than the setter allows: only a TMainMenu gets in through SetMenu.
    QPointer<TComponent> FMenu;
    QPointer<TMenuItem> FObjectMenuItem, FWindowMenu;

    // These handlers take the sender alone. TCustomForm keeps them and declares no method that
    // raises them.
    TNotifyEvent FOnActivate, FOnCreate, FOnDestroy, FOnDeactivate, FOnHide, FOnPaint, FOnShow;
    // Its handler takes the sender and a pointer to a TCloseAction.
    TCloseEvent FOnClose;
    // Its handler takes the sender and a bool pointer, so it cannot be exchanged with an OnClose
    // handler.
    TCloseQueryEvent FOnCloseQuery;
    TMouseWheelEvent FOnMouseWheel;
    // These two share a type whose parameters are those of OnMouseWheel without the int, so a
    // handler written for one does not suit the other.
    TMouseWheelUpDownEvent FOnMouseWheelDown, FOnMouseWheelUp;
    // The one form event whose handler gets no sender.
    TShortCutEvent FOnShortCut;
};

// Publishes the form's settings and events by name. BorderStyle, ClientWidth and ClientHeight go
// through setters because they resize the form, whereas the MEMBER properties only store.
// ClientWidth and ClientHeight have no field behind them and are derived from the outer size. The
// scroll bar properties come from TScrollingWinControl. Some defaults, such as Visible and
// ParentFont being False, restate what the TCustomForm constructor sets and must follow it.
class TForm : public TCustomForm {
    Q_OBJECT
    Q_PROPERTY(TBasicAction* Action READ GetAction WRITE SetAction)
    Q_PROPERTY(TWinControl* ActiveControl READ GetActiveControl WRITE SetActiveControl)
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(bool AutoScroll MEMBER FAutoScroll)
    Q_PROPERTY(bool AutoSize MEMBER FAutoSize)
    Q_PROPERTY(Tk::TBiDiMode BiDiMode MEMBER FBiDiMode)
    Q_PROPERTY(Tk::TBorderIcons BorderIcons MEMBER FBorderIcons)
    Q_PROPERTY(Tk::TFormBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth MEMBER FBorderWidth)
    Q_PROPERTY(QByteArray Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(int ClientHeight READ GetClientHeight WRITE SetClientHeight)
    Q_PROPERTY(int ClientWidth READ GetClientWidth WRITE SetClientWidth)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(bool Ctl3D READ GetCtl3D WRITE SetCtl3D)
    Q_PROPERTY(bool UseDockManager MEMBER FUseDockManager)
    Q_PROPERTY(Tk::TDefaultMonitor DefaultMonitor MEMBER FDefaultMonitor)
    Q_PROPERTY(bool DockSite MEMBER FDockSite)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
    Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(Tk::TFormStyle FormStyle MEMBER FFormStyle)
    Q_PROPERTY(QByteArray HelpFile MEMBER FHelpFile)
    Q_PROPERTY(TIcon* Icon READ GetIcon WRITE SetIcon)
    Q_PROPERTY(bool KeyPreview MEMBER FKeyPreview)
    Q_PROPERTY(TMainMenu* Menu READ GetMenu WRITE SetMenu)
    Q_PROPERTY(bool OldCreateOrder MEMBER FOldCreateOrder)
    Q_PROPERTY(TMenuItem* ObjectMenuItem READ GetObjectMenuItem WRITE SetObjectMenuItem)
    Q_PROPERTY(bool ParentBiDiMode MEMBER FParentBiDiMode)
    Q_PROPERTY(int PixelsPerInch READ GetPixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(Tk::TPosition Position READ GetPosition WRITE SetPosition)
    Q_PROPERTY(Tk::TPrintScale PrintScale MEMBER FPrintScale)
    Q_PROPERTY(bool Scaled MEMBER FScaled)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(Tk::TWindowState WindowState MEMBER FWindowState)
    Q_PROPERTY(TMenuItem* WindowMenu READ GetWindowMenu WRITE SetWindowMenu)
    Q_PROPERTY(TNotifyEvent OnActivate MEMBER FOnActivate)
    Q_PROPERTY(TCanResizeEvent OnCanResize MEMBER FOnCanResize)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TCloseEvent OnClose MEMBER FOnClose)
    Q_PROPERTY(TCloseQueryEvent OnCloseQuery MEMBER FOnCloseQuery)
    Q_PROPERTY(TConstrainedResizeEvent OnConstrainedResize MEMBER FOnConstrainedResize)
    Q_PROPERTY(TNotifyEvent OnCreate MEMBER FOnCreate)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER FOnDblClick)
    Q_PROPERTY(TNotifyEvent OnDestroy MEMBER FOnDestroy)
    Q_PROPERTY(TNotifyEvent OnDeactivate MEMBER FOnDeactivate)
    Q_PROPERTY(TDockDropEvent OnDockDrop MEMBER FOnDockDrop)
    Q_PROPERTY(TDockOverEvent OnDockOver MEMBER FOnDockOver)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER FOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER FOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDock MEMBER FOnEndDock)
    Q_PROPERTY(TGetSiteInfoEvent OnGetSiteInfo MEMBER FOnGetSiteInfo)
    Q_PROPERTY(TNotifyEvent OnHide MEMBER FOnHide)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(TKeyEvent OnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(TMouseWheelEvent OnMouseWheel MEMBER FOnMouseWheel)
    Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelDown MEMBER FOnMouseWheelDown)
    Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelUp MEMBER FOnMouseWheelUp)
    Q_PROPERTY(TNotifyEvent OnPaint MEMBER FOnPaint)
    Q_PROPERTY(TNotifyEvent OnResize MEMBER FOnResize)
    Q_PROPERTY(TShortCutEvent OnShortCut MEMBER FOnShortCut)
    Q_PROPERTY(TNotifyEvent OnShow MEMBER FOnShow)
    Q_PROPERTY(TStartDockEvent OnStartDock MEMBER FOnStartDock)
    Q_PROPERTY(TUnDockEvent OnUnDock MEMBER FOnUnDock)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:AutoScroll", "True")
    Q_CLASSINFO("Default:AutoSize", "False")
    Q_CLASSINFO("Default:BorderIcons", "[biSystemMenu,biMinimize,biMaximize]")
    Q_CLASSINFO("Default:BorderStyle", "bsSizeable")
    Q_CLASSINFO("Default:BorderWidth", "0")
    Q_CLASSINFO("Default:Color", "clWindow")
    Q_CLASSINFO("Default:UseDockManager", "False")
    Q_CLASSINFO("Default:DefaultMonitor", "dmActiveForm")
    Q_CLASSINFO("Default:DockSite", "False")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:FormStyle", "fsNormal")
    Q_CLASSINFO("Default:KeyPreview", "False")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:ParentFont", "False")
    Q_CLASSINFO("Default:Position", "poDesigned")
    Q_CLASSINFO("Default:PrintScale", "poProportional")
    Q_CLASSINFO("Default:Scaled", "True")
    Q_CLASSINFO("Default:Visible", "False")
    Q_CLASSINFO("Default:WindowState", "wsNormal")
public:
    using inherited = TCustomForm;
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}

protected:
    // Declared here and not in TCustomForm, so only TForm and its descendants have it; the panel
    // keeps a separate field of the same name.
    bool FAutoSize = false;
};
