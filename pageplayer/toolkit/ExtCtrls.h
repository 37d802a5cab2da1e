/*
 * Declares the panel and the timer as components whose settings are reachable by name through Qt's
 * property system. TCustomPanel holds the panel's own fields, and TPanel publishes them together
 * with settings inherited from the control classes. TTimer wraps a QTimer: its setters change the
 * settings, UpdateTimer decides from all of them whether the QTimer runs, and Timer delivers each
 * timeout to the handler.
 */
#pragma once
// Panels: bevelled containers for other controls; the timer.

#include "pageplayer/toolkit/Controls.h"

#include <QTimer>

// Holds the panel's settings without publishing them. It declares no method besides its
// constructor, so at this level the fields are storage only.
class TCustomPanel : public TCustomControl {
    Q_OBJECT
public:
    using inherited = TCustomControl;
    // Gives the panel its first size, 185 by 41, and the inherited settings whose starting values
    // differ from an initializer here.
    explicit TCustomPanel(TComponent* owner);

protected:
    // The initial values in this block are repeated as text in TPanel's Default entries, for
    // example bvRaised for BevelOuter and 1 for BevelWidth. Change both together, or the declared
    // default no longer describes a new panel.
    bool FAutoSize = false;
    Tk::TBevelCut FBevelInner = Tk::TBevelCut::bvNone;
    // With the inner bevel at bvNone, a new panel has just this one bevel set.
    Tk::TBevelCut FBevelOuter = Tk::TBevelCut::bvRaised;
    int FBevelWidth = 1;
    Tk::TBorderStyle FBorderStyle = Tk::TBorderStyle::bsNone;
    bool FFullRepaint = true;
    bool FLocked = false;
};

// Publishes the panel's settings. A property with READ and WRITE goes through its accessors, so
// the setter's effects take place; one with MEMBER is stored straight into the field, and no
// method of the panel hears of the change. To make a MEMBER property act at once, give it a setter
// and name it under WRITE. Each Default entry records a starting value as text under the
// property's name and must follow the field or constructor that sets it.
class TPanel : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(Tk::TAlignment Alignment MEMBER FAlignment)
    Q_PROPERTY(Tk::TAnchors Anchors MEMBER FAnchors)
    Q_PROPERTY(bool AutoSize MEMBER FAutoSize)
    Q_PROPERTY(Tk::TBevelCut BevelInner MEMBER FBevelInner)
    Q_PROPERTY(Tk::TBevelCut BevelOuter MEMBER FBevelOuter)
    Q_PROPERTY(int BevelWidth MEMBER FBevelWidth)
    Q_PROPERTY(Tk::TBiDiMode BiDiMode MEMBER FBiDiMode)
    Q_PROPERTY(int BorderWidth MEMBER FBorderWidth)
    Q_PROPERTY(Tk::TBorderStyle BorderStyle MEMBER FBorderStyle)
    Q_PROPERTY(QByteArray Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
    Q_PROPERTY(bool Ctl3D READ GetCtl3D WRITE SetCtl3D)
    Q_PROPERTY(bool UseDockManager MEMBER FUseDockManager)
    Q_PROPERTY(bool DockSite MEMBER FDockSite)
    Q_PROPERTY(TCursor DragCursor MEMBER FDragCursor)
    Q_PROPERTY(Tk::TDragKind DragKind MEMBER FDragKind)
    Q_PROPERTY(Tk::TDragMode DragMode MEMBER FDragMode)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(bool FullRepaint MEMBER FFullRepaint)
    Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
    Q_PROPERTY(bool Locked MEMBER FLocked)
    Q_PROPERTY(bool ParentBiDiMode MEMBER FParentBiDiMode)
    Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentCtl3D READ GetParentCtl3D WRITE SetParentCtl3D)
    Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(short TabOrder READ GetTabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop MEMBER FTabStop)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_PROPERTY(TCanResizeEvent OnCanResize MEMBER FOnCanResize)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER FOnClick)
    Q_PROPERTY(TConstrainedResizeEvent OnConstrainedResize MEMBER FOnConstrainedResize)
    Q_PROPERTY(TDockDropEvent OnDockDrop MEMBER FOnDockDrop)
    Q_PROPERTY(TDockOverEvent OnDockOver MEMBER FOnDockOver)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER FOnDblClick)
    Q_PROPERTY(TDragDropEvent OnDragDrop MEMBER FOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver MEMBER FOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDock MEMBER FOnEndDock)
    Q_PROPERTY(TEndDragEvent OnEndDrag MEMBER FOnEndDrag)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER FOnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER FOnExit)
    Q_PROPERTY(TGetSiteInfoEvent OnGetSiteInfo MEMBER FOnGetSiteInfo)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(TNotifyEvent OnResize MEMBER FOnResize)
    Q_PROPERTY(TStartDockEvent OnStartDock MEMBER FOnStartDock)
    Q_PROPERTY(TStartDragEvent OnStartDrag MEMBER FOnStartDrag)
    Q_PROPERTY(TUnDockEvent OnUnDock MEMBER FOnUnDock)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Alignment", "taCenter")
    Q_CLASSINFO("Default:Anchors", "[akLeft,akTop]")
    Q_CLASSINFO("Default:AutoSize", "False")
    Q_CLASSINFO("Default:BevelInner", "bvNone")
    Q_CLASSINFO("Default:BevelOuter", "bvRaised")
    Q_CLASSINFO("Default:BevelWidth", "1")
    Q_CLASSINFO("Default:BorderWidth", "0")
    Q_CLASSINFO("Default:BorderStyle", "bsNone")
    Q_CLASSINFO("Default:Color", "clBtnFace")
    Q_CLASSINFO("Default:UseDockManager", "True")
    Q_CLASSINFO("Default:DockSite", "False")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:FullRepaint", "True")
    Q_CLASSINFO("Default:Locked", "False")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:ParentColor", "False")
    Q_CLASSINFO("Default:ParentCtl3D", "True")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:TabOrder", "-1")
    Q_CLASSINFO("Default:TabStop", "False")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TCustomPanel;
    // Adds nothing to the starting state: the values come from TCustomPanel and its bases.
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// A non-visual component that raises OnTimer every Interval milliseconds while Enabled. It runs
// on the event loop of the thread it was made on; it runs only with a non-zero Interval and an
// assigned OnTimer, and every change of the three starts the period anew.
class TTimer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(uint Interval READ GetInterval WRITE SetInterval)
    Q_PROPERTY(TNotifyEvent OnTimer READ GetOnTimer WRITE SetOnTimer)
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:Interval", "1000")
public:
    using inherited = TComponent;
    // Only connects the timeout. Nothing runs yet, because no handler is assigned, even though
    // Enabled is true and Interval is 1000 from the start.
    explicit TTimer(TComponent* owner);

    // Tells the setting, not whether the timer is ticking; Running tells that.
    bool GetEnabled() const { return FEnabled; }
    // Setting the value it already has returns early and does not restart the current period.
    void SetEnabled(bool on);
    uint GetInterval() const { return FInterval; }
    // Zero stops the timer but leaves Enabled true, so a later non-zero value starts it again. An
    // unchanged value leaves the period alone.
    void SetInterval(uint milliseconds);
    // Returns a copy; a change to it takes effect only when it is passed to SetOnTimer.
    TNotifyEvent GetOnTimer() const { return FOnTimer; }
    // Restarts the period even when the same handler is assigned again, unlike the other two
    // setters. An unassigned handler stops the timer.
    void SetOnTimer(const TNotifyEvent& handler);
    // Can stay true after the handler's object is destroyed, since that does not call UpdateTimer;
    // the ticks then do nothing.
    bool Running() const { return FTimer.isActive(); }

    // The end of a period: OnTimer with the timer as sender.
    virtual void Timer();

private:
    // Must be called after any change to the three settings, once the new value is stored, because
    // it reads the fields and not an argument.
    void UpdateTimer();

    bool FEnabled = true;
    // Keeps the full unsigned value for reading back; the cut to the int range is made only when
    // FTimer is started.
    uint FInterval = 1000;
    TNotifyEvent FOnTimer;
    // Has no QObject parent, so moving the component to another thread would not take it along.
    QTimer FTimer;
};
