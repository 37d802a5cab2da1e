#pragma once
// The AVI player control: a windowed control that plays the video stream of an AVI file frame by
// frame at the file's own rate, with its sound track, drawn opaque or keyed over the parent's
// picture. The model here needs no display: it decides what a paint does, and asks its view for
// paints through the toolkit's view changes; the view library's window carries the paint out.
//
// Timing: a timer thread ticks every frame period and posts the per-period step to the control's
// thread, so the step, its OnStop, its repaint and its sound calls are serialised with all other UI
// work. At most one step is queued: ticks that come while it waits are counted, and the step then
// advances by all of them, so a slow paint or a busy UI thread drops frames instead of delaying the
// frame counter.

#include "pageplayer/components/AudioPlay.h"
#include "pageplayer/components/AviPlacement.h"
#include "pageplayer/components/AviTimer.h"
#include "pageplayer/toolkit/Controls.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAviFile;
class TFrameAhead;
class TAviVideoStream;
class TAviAudioStream;
struct TFrameImage;

// What a paint of the control does (the steps of DrawFrame up to the frame).
enum class TAviPaintKind { Nothing, FillColor, Transparent, Opaque };
struct TAviPaintPlan {
    TAviPaintKind Kind = TAviPaintKind::Nothing;
    bool GrabBackground = false;  // take the parent's picture again first
};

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
    ~TVelaAVIPlay() override;

    bool GetActive() const { return FActive; }
    virtual void SetActive(bool v);
    bool GetAutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool v);
    bool GetCenter() const { return FCenter; }
    virtual void SetCenter(bool v);
    QByteArray GetFileName() const { return FFileName; }
    virtual void SetFileName(const QByteArray& v);
    bool GetPlaySound() const { return FPlaySound; }
    virtual void SetPlaySound(bool v);
    int GetRepetitions() const { return FRepetitions; }
    virtual void SetRepetitions(int v);
    int GetStartFrame() const { return FStartFrame; }
    virtual void SetStartFrame(int v);
    int GetStopFrame() const { return FStopFrame; }
    virtual void SetStopFrame(int v);
    bool GetStretch() const { return FStretch; }
    virtual void SetStretch(bool v);
    bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool v);

    bool IsOpen() const { return FIsOpen; }
    int FrameCount() const { return FFrameCount; }
    int FrameWidth() const { return FFrameWidth; }
    int FrameHeight() const { return FFrameHeight; }
    int CurrentFrame() const { return FCurrentFrame; }

    // Plays the frames fromFrame..toFrame, count passes (0 or less: endless). The frame numbers
    // are 16-bit: callers passing StartFrame and StopFrame pass them modulo 65536.
    void Play(uint16_t fromFrame, uint16_t toFrame, int count);
    void Stop();
    // Stops and shows that frame (clamped to the film) at the next paint.
    void Seek(int frame);

    // Opens FileName; releases everything of the open file.
    virtual void OpenFile();
    virtual void CloseFile();
    virtual void DoOpen();
    virtual void DoClose();
    virtual void DoStart();
    virtual void DoStop();

    void Loaded() override;

    // The real path a film name stands for: an absolute name as it is, a relative one in the
    // current directory, or when no file is there in the program folder; letter case and '\' as
    // for every project path, and ".." allowed. Names are stored in code page 1251.
    static std::string ResolveFilmName(const QByteArray& name);
    // The same with another folder in the program folder's place (a project checked elsewhere).
    static std::string ResolveFilmName(const QByteArray& name, const std::string& programFolder);

    // Drawing: what the view calls.
    // Paints the current frame now (nothing while painting, loading, hidden or without a view).
    void DrawFrame();
    TAviPaintPlan PlanPaint() const;
    TAviPlacement CalcPlacement();
    // The bands the erase fills with Color; none when the erase does nothing.
    std::vector<TRect> EraseBands();
    // The current frame decoded; nullptr with no file or when it cannot be decoded.
    const TFrameImage* CurrentImage();
    void UpdateAutoSize();
    bool Painting() const { return FPainting; }
    void SetPainting(bool on) { FPainting = on; }
    bool BackgroundStale() const { return FBackgroundStale; }
    void SetBackgroundStale(bool on) { FBackgroundStale = on; }
    // The window's moves and size changes (a resized window has let go of its background).
    void WindowMoved();
    void WindowResized();

    // Every live control, in creation order.
    static const std::vector<TVelaAVIPlay*>& PlayerList();

protected:
    // Only while a file is open: into 0 .. FrameCount - 1.
    int ClampFrame(int frame) const;
    void StartSound(int fromFrame, int toFrame);
    // False when the last pass ended and playback stopped; soundDue when a new pass begins.
    bool CheckRangeEnd(bool& soundDue);
    // The per-period step, run periods times at once when ticks came while it waited.
    void FrameTimerStep(uint32_t periods);
    // The frame the next period shows, unless the last pass ends there.
    int NextFrame() const { return FCurrentFrame < FStopFrame ? FCurrentFrame + 1 : FStartFrame; }
    // The frame timer; false when it cannot be made (then the picture stands still).
    virtual bool StartFrameTimer(uint32_t periodMs);
    virtual void KillFrameTimer();
    bool TimerRunning() const { return FTimerRunning; }
    uint32_t FramePeriod() const { return FFramePeriod; }

    // The sound device's reports of buffers it has played.
    void customEvent(QEvent* event) override;

private:
    void RunTimerStep(uint64_t generation);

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
    int FFrameWidth = 0, FFrameHeight = 0;
    bool FPlaySound = true;
    TNotifyEvent FOnClose, FOnOpen, FOnStart, FOnStop;

    std::unique_ptr<TAviFile> FAviFile;
    TAviAudioStream* FAudioStream = nullptr;
    TAviVideoStream* FVideoStream = nullptr;
    std::unique_ptr<TFrameAhead> FFrames;  // the video stream's frames, the next one decoded ahead
    int FCurrentFrame = 0;
    bool FPainting = false;
    int FRepetitionsLeft = 0;
    uint32_t FFramePeriod = 0;
    bool FBackgroundStale = true;
    bool FRedrawParent = true;
    TAudioPlay FAudio;
    TAviPlacement FPlacement;

    TFrameTimer FTimer;
    bool FTimerRunning = false;
    // Told apart from the steps a timer killed since had queued.
    uint64_t FTimerGeneration = 0;
    // Ticks since the queued step was posted; the tick that finds 0 posts it.
    std::atomic<uint32_t> FPendingPeriods{0};
};
