/*
 * Declares the control classes and the notification interface between them and their views. A
 * setter stores its value and calls Changed, which forwards to the view if there is one, so
 * controls work the same with no view at all. TControl holds position, appearance and the flags
 * for values taken from the parent; TWinControl adds the child lists and hands those values down.
 * The two are friends because joining and leaving a parent writes private fields on both sides.
 * Use SetParent for that, as it alone checks for cycles and leaves the former parent.
 */
#pragma once
// Controls: components with a place on a parent. The owner destroys a control; the parent is
// where it is drawn and keeps its children as two sequences, the windowless (graphic) controls
// and then the windowed ones. A view, when one is made, only follows this data.

#include "pageplayer/toolkit/Classes.h"
#include "pageplayer/toolkit/Graphics.h"
#include "pageplayer/toolkit/Menus.h"

#include <QPointer>

#include <memory>
#include <vector>

class TWinControl;

// A plain record of four limits. The fields are written directly by Qt's property system, so a
// change here notifies no control.
class TSizeConstraints : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int MaxHeight MEMBER MaxHeight)
    Q_PROPERTY(int MaxWidth MEMBER MaxWidth)
    Q_PROPERTY(int MinHeight MEMBER MinHeight)
    Q_PROPERTY(int MinWidth MEMBER MinWidth)
    Q_CLASSINFO("Default:MaxHeight", "0")
    Q_CLASSINFO("Default:MaxWidth", "0")
    Q_CLASSINFO("Default:MinHeight", "0")
    Q_CLASSINFO("Default:MinWidth", "0")
public:
    using inherited = TPersistent;
    explicit TSizeConstraints(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(const TPersistent* source) override;

    int MaxHeight = 0, MaxWidth = 0, MinHeight = 0, MinWidth = 0;
};

// What a view hears of its control.
// Appearance asks for a paint when the event loop comes to it; Repaint paints at once.
enum class TViewChange { Bounds, Visibility, Appearance, Repaint, Parent, ChildOrder };

// Implemented by whatever displays a control. The control owns its view, so an implementation may
// refer back to the control but must not delete it.
class TControlView {
public:
    // Virtual because the control deletes its view through a pointer to this base.
    virtual ~TControlView() = default;
    // Called after the control's data has changed; the argument tells only what kind of change it
    // was, so the view reads the new values from the control.
    virtual void Changed(TViewChange change) = 0;
};

// The base of both kinds of control. Colour, font and hint setting each come with a parent flag,
// on at first: while it is on, the value follows the parent. Left, Top, Width and Height are
// separate properties but all end in SetBounds, so reading them one by one can send up to four
// Bounds changes.
class TControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ GetLeft WRITE SetLeft)
    Q_PROPERTY(int Top READ GetTop WRITE SetTop)
    Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(int Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TCursor Cursor MEMBER FCursor)
    Q_PROPERTY(QByteArray Hint MEMBER FHint)
    Q_CLASSINFO("Default:Cursor", "crDefault")
public:
    using inherited = TComponent;
    // Makes a graphic control; windowed ones come through the protected constructor.
    explicit TControl(TComponent* owner) : TControl(owner, false) {}
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    // Joins the end of the new parent's sequence of its kind; raises for a parent inside itself.
    void SetParent(TWinControl* parent);
    bool Windowed() const { return FWindowed; }

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    virtual void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    virtual void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    // The position and size setters end here by default, so an override sees those changes too.
    // Equal values send no notification.
    virtual void SetBounds(int left, int top, int width, int height);

    QByteArray GetCaption() const { return FText; }
    void SetCaption(const QByteArray& text);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor color);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool on);
    // Points at the control's own font, which is never replaced as an object, so the pointer is
    // good for as long as the control lives.
    TFont* GetFont() { return &FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(TFont* font) { FFont.Assign(font); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool on);
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool on);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool on);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool on);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool on);
    TSizeConstraints* GetConstraints() { return &FConstraints; }
    // Assigns into the control's own object, whose address stays the same.
    void SetConstraints(TSizeConstraints* c) { FConstraints.Assign(c); }
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    // Held by QPointer: the control doesn't own the menu, and the pointer turns null when the menu
    // is destroyed.
    void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }
    TBasicAction* GetAction() const { return FAction; }
    void SetAction(TBasicAction* action) { FAction = action; }
    Tk::TAlign GetAlign() const { return FAlign; }
    // Leaves the stored bounds as they are and only has the view place the widget again.
    void SetAlign(Tk::TAlign align) { FAlign = align; Changed(TViewChange::Bounds); }

    // Moves the control within its parent's sequence; the position counts the graphic controls
    // first and is clamped to the sequence.
    virtual void SetZOrderPosition(int position);
    void BringToFront();
    void SendToBack();

    void Invalidate() { Changed(TViewChange::Appearance); }
    void Repaint() { Changed(TViewChange::Repaint); }
    TControlView* View() const { return FView.get(); }
    // Destroys the view held before; passing null leaves the control without one.
    void SetView(std::unique_ptr<TControlView> view) { FView = std::move(view); }

    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void DefineProperties(TFiler& filer) override;
    // Takes again what the parent passes down (colour, font, hints), and passes it on.
    void ParentChanged();

protected:
    // Pass true only from TWinControl: the flag is what lets InsertControl and RemoveControl cast
    // the control to that class with static_cast.
    TControl(TComponent* owner, bool windowed);
    void Changed(TViewChange change) { if (FView) FView->Changed(change); }
    // Runs on a change of FFont, whether the control's own or one taken from the parent;
    // FTakingFromParent tells the two apart.
    virtual void FontChanged();
    // Whether anything taken from the parent changed.
    virtual bool TakeFromParent();
    // Empty here because only a TWinControl has children.
    virtual void PassToChildren() {}

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TCursor FCursor = crDefault;
    QByteArray FHint;
    QByteArray FText;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentBiDiMode = true;
    bool FIsControl = false;
    Tk::TAlign FAlign = Tk::TAlign::alNone;
    Tk::TAlignment FAlignment = Tk::TAlignment::taLeftJustify;
    Tk::TAnchors FAnchors = Tk::TAnchorKind::akLeft | Tk::TAnchorKind::akTop;
    Tk::TBiDiMode FBiDiMode = Tk::TBiDiMode::bdLeftToRight;
    TCursor FDragCursor = crDrag;
    Tk::TDragKind FDragKind = Tk::TDragKind::dkDrag;
    Tk::TDragMode FDragMode = Tk::TDragMode::dmManual;
    TSizeConstraints FConstraints;
    QPointer<TBasicAction> FAction;

    TNotifyEvent FOnClick, FOnDblClick, FOnResize;
    TDragDropEvent FOnDragDrop;
    TDragOverEvent FOnDragOver;
    TEndDragEvent FOnEndDock, FOnEndDrag;
    TMouseEvent FOnMouseDown, FOnMouseUp;
    TMouseMoveEvent FOnMouseMove;
    TStartDockEvent FOnStartDock;
    TStartDragEvent FOnStartDrag;
    TCanResizeEvent FOnCanResize;
    TConstrainedResizeEvent FOnConstrainedResize;

private:
    friend class TWinControl;
    // Not owned. Written by InsertControl and RemoveControl, so that it agrees with the parent's
    // lists.
    TWinControl* FParent = nullptr;
    QPointer<TPopupMenu> FPopupMenu;
    // Picks the parent's list the control goes into and comes out of, so it must not change after
    // construction.
    bool FWindowed = false;
    // True only while TakeFromParent copies values, so that FontChanged doesn't take the parent's
    // font for the control's own.
    bool FTakingFromParent = false;
    std::unique_ptr<TControlView> FView;
};

// A control that can hold others. Destroying it also deletes the children still on it, so a child
// that should outlive it has to be moved to another parent first.
class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int HelpContext MEMBER FHelpContext)
    Q_CLASSINFO("Default:HelpContext", "0")
public:
    using inherited = TControl;
    explicit TWinControl(TComponent* owner) : TControl(owner, true) {}
    ~TWinControl() override;

    // The children as one list: the graphic sequence, then the windowed sequence.
    int ControlCount() const { return int(FControls.size() + FWinControls.size()); }
    // Raises EListError for an index outside 0..ControlCount()-1.
    TControl* Controls(int index) const;
    const std::vector<TControl*>& GraphicControls() const { return FControls; }
    const std::vector<TWinControl*>& WinControls() const { return FWinControls; }
    // Appends without leaving a former parent or looking for cycles or duplicates; SetParent sees
    // to those first.
    void InsertControl(TControl* control);
    // Does nothing for a control that is not on the lists.
    void RemoveControl(TControl* control);

    // Ignores a component that is not a direct child of this control.
    void SetChildOrder(TComponent* child, int order) override;
    void SetZOrderPosition(int position) override;

    short GetTabOrder() const { return FTabOrder; }
    void SetTabOrder(short order) { FTabOrder = order; }
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool on);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool on);

protected:
    bool TakeFromParent() override;
    void PassToChildren() override;

    int FHelpContext = 0;
    short FTabOrder = -1;
    bool FTabStop = false;
    // Passed down like the colour, but kept here because only windowed controls have it.
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FUseDockManager = false;
    bool FDockSite = false;
    Tk::TImeMode FImeMode = Tk::TImeMode::imDontCare;
    QByteArray FImeName;
    int FBorderWidth = 0;

    TNotifyEvent FOnEnter, FOnExit;
    TKeyEvent FOnKeyDown, FOnKeyUp;
    TKeyPressEvent FOnKeyPress;
    TDockDropEvent FOnDockDrop;
    TDockOverEvent FOnDockOver;
    TGetSiteInfoEvent FOnGetSiteInfo;
    TUnDockEvent FOnUnDock;

private:
    friend class TControl;
    // Raw pointers, back to front within each list. A child's destructor removes its entry, so the
    // lists hold no destroyed control.
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
};

// Goes into the parent's graphic list, so it is stacked below the windowed children whatever
// position it asks for.
class TGraphicControl : public TControl {
    Q_OBJECT
public:
    using inherited = TControl;
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// Adds nothing to TWinControl but a class of its own in the meta-object chain.
class TCustomControl : public TWinControl {
    Q_OBJECT
public:
    using inherited = TWinControl;
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};
