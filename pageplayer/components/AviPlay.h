#pragma once
// The AVI player control: a windowed control that plays the video stream of an AVI file. Its
// published properties are kept here; opening, playing and drawing build on them.

#include "pageplayer/toolkit/Controls.h"

class TVelaAVIPlay : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
    Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ GetCenter WRITE SetCenter)
    Q_PROPERTY(QByteArray FileName READ GetFileName WRITE SetFileName)
    Q_PROPERTY(bool PlaySound READ GetPlaySound WRITE SetPlaySound)
    Q_PROPERTY(int Repetitions READ GetRepetitions WRITE SetRepetitions)
    Q_PROPERTY(int StartFrame READ GetStartFrame WRITE SetStartFrame)
    Q_PROPERTY(int StopFrame READ GetStopFrame WRITE SetStopFrame)
    Q_PROPERTY(bool Stretch READ GetStretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ GetTransparent WRITE SetTransparent)
    Q_PROPERTY(TNotifyEvent OnOpen MEMBER FOnOpen)
    Q_PROPERTY(TNotifyEvent OnClose MEMBER FOnClose)
    Q_PROPERTY(TNotifyEvent OnStart MEMBER FOnStart)
    Q_PROPERTY(TNotifyEvent OnStop MEMBER FOnStop)
    Q_PROPERTY(Tk::TAlign Align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
    Q_CLASSINFO("Default:Active", "False")
    Q_CLASSINFO("Default:AutoSize", "True")
    Q_CLASSINFO("Default:Center", "True")
    Q_CLASSINFO("Default:PlaySound", "True")
    Q_CLASSINFO("Default:Repetitions", "0")
    Q_CLASSINFO("Default:StartFrame", "1")
    Q_CLASSINFO("Default:StopFrame", "0")
    Q_CLASSINFO("Default:Stretch", "False")
    Q_CLASSINFO("Default:Transparent", "True")
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Color", "clWindow")
    Q_CLASSINFO("Default:ParentColor", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using inherited = TCustomControl;
    explicit TVelaAVIPlay(TComponent* owner);

    bool GetActive() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v) { FAutoSize = v; }
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool v) { FCenter = v; }
    QByteArray GetFileName() const { return FFileName; }
    void SetFileName(const QByteArray& v) { FFileName = v; }
    bool GetPlaySound() const { return FPlaySound; }
    void SetPlaySound(bool v) { FPlaySound = v; }
    int GetRepetitions() const { return FRepetitions; }
    void SetRepetitions(int v) { FRepetitions = v; }
    int GetStartFrame() const { return FStartFrame; }
    void SetStartFrame(int v) { FStartFrame = ClampFrame(v); }
    int GetStopFrame() const { return FStopFrame; }
    void SetStopFrame(int v) { FStopFrame = ClampFrame(v); }
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool v) { FStretch = v; }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; }

    bool IsOpen() const { return FIsOpen; }
    int FrameCount() const { return FFrameCount; }

protected:
    // Only while a file is open: into 0 .. FrameCount - 1.
    int ClampFrame(int frame) const;

    bool FActive = false;
    bool FAutoSize = true;
    bool FCenter = true;
    QByteArray FFileName;
    bool FIsOpen = false;
    int FRepetitions = 0;
    int FStartFrame = 1;
    int FStopFrame = 0;
    bool FTransparent = true;
    bool FStretch = false;
    int FFrameCount = 0;
    bool FPlaySound = true;
    TNotifyEvent FOnClose, FOnOpen, FOnStart, FOnStop;
};
