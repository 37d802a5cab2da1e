/*
 * Plays a film in a control, with sound, repetitions and notifications. Setting the file name, or
 * Loaded after the properties are read, opens the film; Play then starts the sound and a timer.
 * Each timer period is counted and handed to the event loop, where a step moves FCurrentFrame on,
 * repaints and has the next frame decoded ahead. Stop ends timer and sound and is the common way
 * out for Play, Seek, CloseFile and the destructor. Drawing goes through PlanPaint, which decides
 * whether and how the control may paint now.
 */
#include "pageplayer/components/AviPlay.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/WinPath.h"
#include "pageplayer/media/AviFile.h"
#include "pageplayer/media/AviTime.h"
#include "pageplayer/media/FrameAhead.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

constexpr int NameCodePage = 1251;

std::vector<TVelaAVIPlay*>& Players() {
    static std::vector<TVelaAVIPlay*> players;
    return players;
}

// The direct connection runs the handler before this returns, so the player's state may have
// changed when the caller goes on.
void CallEvent(const TNotifyEvent& event, TVelaAVIPlay* sender) {
    if (event.Assigned())
        event.Code.invoke(event.Data.data(), Qt::DirectConnection, Q_ARG(QObject*, sender));
}

std::string CurrentFolder() {
    std::string buffer(4096, '\0');
    // Fails when the folder's path does not fit the buffer; on success the zero padding is cut off
    // below.
    if (!::getcwd(buffer.data(), buffer.size()))
        return "./";
    buffer.resize(buffer.find('\0'));
    return buffer;
}

}  // namespace

TVelaAVIPlay::TVelaAVIPlay(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 100, 50);
    Players().push_back(this);
}

// OnStop is raised while the player is still in the list, OnClose after it has left it.
TVelaAVIPlay::~TVelaAVIPlay() {
    Stop();
    EraseFromBack(Players(), this);
    CloseFile();
}

const std::vector<TVelaAVIPlay*>& TVelaAVIPlay::PlayerList() { return Players(); }

void TVelaAVIPlay::SetActive(bool v) {
    if (v == FActive)
        return;
    // Switching off goes through Stop while Active still reads True, so that the sound stops, OnStop
    // is raised and the frame is drawn, as for every other way of stopping a playing control.
    if (!v && !Reading()) {
        Stop();
        FActive = false;
        return;
    }
    // While properties are being read the flag is just stored, and Loaded starts the film later.
    // Otherwise Play begins with Stop, which sees the flag already set; with no film open it
    // therefore ends up False again.
    FActive = v;
    if (Reading())
        return;
    if (v)
        Play(uint16_t(FStartFrame), uint16_t(FStopFrame), FRepetitions);
}

void TVelaAVIPlay::SetAutoSize(bool v) {
    if (v == FAutoSize)
        return;
    FAutoSize = v;
    UpdateAutoSize();
}

void TVelaAVIPlay::SetCenter(bool v) {
    if (v == FCenter)
        return;
    FCenter = v;
    if (!FTransparent)
        Invalidate();
    DrawFrame();
}

void TVelaAVIPlay::SetFileName(const QByteArray& v) {
    if (v == FFileName)
        return;
    FFileName = v;
    if (Reading())
        return;
    // Closing an open film stops it and clears FActive, so the old state is kept to start the new
    // film.
    const bool wasActive = FActive;
    CloseFile();
    OpenFile();
    Invalidate();
    DrawFrame();
    if (v.isEmpty()) {
        FBackgroundStale = true;
        if (TWinControl* parent = Parent())
            parent->Repaint();
    } else if (wasActive) {
        // A cleared name starts nothing: closing ends with OnStop, OnClose.
        SetActive(true);
    }
}

void TVelaAVIPlay::SetPlaySound(bool v) {
    if (v == FPlaySound)
        return;
    FPlaySound = v;
    if (!FActive)
        return;
    // Starts at the current frame, so the sound joins the running picture instead of beginning
    // anew.
    if (v)
        StartSound(FCurrentFrame, FStopFrame);
    else
        FAudio.Stop();
}

void TVelaAVIPlay::SetRepetitions(int v) { FRepetitions = v; }

void TVelaAVIPlay::SetStartFrame(int v) { FStartFrame = ClampFrame(v); }

void TVelaAVIPlay::SetStopFrame(int v) { FStopFrame = ClampFrame(v); }

void TVelaAVIPlay::SetStretch(bool v) {
    if (v == FStretch)
        return;
    FStretch = v;
    if (Reading())
        return;
    if (!v)
        Invalidate();
    // A playing film shows the new size with its next step.
    if (!FActive)
        DrawFrame();
}

void TVelaAVIPlay::SetTransparent(bool v) {
    if (v == FTransparent)
        return;
    FTransparent = v;
    Invalidate();
    DrawFrame();
}

// With no film open the frame count is unknown and the number is kept as given. With 100 frames,
// 250 becomes 99 and -3 becomes 0.
int TVelaAVIPlay::ClampFrame(int frame) const {
    if (!FIsOpen)
        return frame;
    return std::clamp(frame, 0, std::max(FFrameCount - 1, 0));
}

std::string TVelaAVIPlay::ResolveFilmName(const QByteArray& name) { return ResolveFilmName(name, ExecutableFolder()); }

std::string TVelaAVIPlay::ResolveFilmName(const QByteArray& name, const std::string& programFolder) {
    const std::string text = ToUtf8(::View(name), NameCodePage);
    if (text.starts_with('/'))
        return ResolveWinPath("/", text, TParentParts::Allow).value_or(text);
    // A relative name is looked for in the current folder first, then in the program folder. When
    // neither has a regular file, the path in the current folder is the result.
    const std::string here = ResolveWinPath(CurrentFolder(), text, TParentParts::Allow).value_or(text);
    if (IsRegularFile(here))
        return here;
    const std::string program = ResolveWinPath(programFolder, text, TParentParts::Allow).value_or(text);
    return IsRegularFile(program) ? program : here;
}

void TVelaAVIPlay::OpenFile() {
    if (FFileName.isEmpty())
        return;
    std::unique_ptr<TAviFile> file = TAviFile::Open(ResolveFilmName(FFileName));
    // A film that opens has a video stream whose decoder is open; anything less stays closed.
    if (!file || !file->Video())
        return;
    FAviFile = std::move(file);
    FVideoStream = FAviFile->Video();
    FAudioStream = FAviFile->Audio();
    // The read-ahead works on this stream, so an earlier film must be closed before a new one is
    // opened.
    FFrames = std::make_unique<TFrameAhead>(*FVideoStream);
    const TAviStreamInfo& info = FVideoStream->Info();
    FFrameCount = int(std::min<uint32_t>(info.Length, std::numeric_limits<int>::max()));
    FFrameWidth = info.Frame.Right - info.Frame.Left;
    FFrameHeight = info.Frame.Bottom - info.Frame.Top;
    // The film's own range replaces the start and stop frames; Loaded puts the stored ones back.
    FStartFrame = int(std::min<uint32_t>(info.Start, std::numeric_limits<int>::max()));
    FStopFrame = FFrameCount - 1;
    FCurrentFrame = FStartFrame;
    FIsOpen = true;
    UpdateAutoSize();
    FBackgroundStale = true;
    DrawFrame();
    if (Parent())
        Parent()->Invalidate();
    DoOpen();
}

void TVelaAVIPlay::CloseFile() {
    if (!FIsOpen)
        return;
    if (FActive)
        Stop();
    // The order matters: the read-ahead works on a stream of FAviFile, so it goes first, and the
    // stream pointers are cleared before the file. OnClose comes last and finds the player closed.
    FFrames.reset();
    FAudioStream = nullptr;
    FVideoStream = nullptr;
    FAviFile.reset();
    FIsOpen = false;
    FFrameCount = 0;
    DoClose();
}

void TVelaAVIPlay::DoOpen() { CallEvent(FOnOpen, this); }
void TVelaAVIPlay::DoClose() { CallEvent(FOnClose, this); }
void TVelaAVIPlay::DoStart() { CallEvent(FOnStart, this); }
void TVelaAVIPlay::DoStop() { CallEvent(FOnStop, this); }

void TVelaAVIPlay::Loaded() {
    inherited::Loaded();
    if (!FFileName.isEmpty()) {
        FRedrawParent = false;
        // OpenFile overwrites both frames, so the stored properties are saved around it. This also
        // undoes a range set by an OnOpen handler. With FRedrawParent off, sizing to the film
        // leaves the parent and its other controls alone.
        const int startFrame = FStartFrame, stopFrame = FStopFrame;
        OpenFile();
        FStartFrame = startFrame;
        FStopFrame = stopFrame;
        FRedrawParent = true;
    }
    if (FActive) {
        if (FIsOpen)
            Play(uint16_t(FStartFrame), uint16_t(FStopFrame), FRepetitions);
        else
            FActive = false;
    }
}

// Both frames belong to the range. A count of 2 plays it twice; zero or less repeats it until
// something calls Stop.
void TVelaAVIPlay::Play(uint16_t fromFrame, uint16_t toFrame, int count) {
    Stop();
    if (!FVideoStream)
        return;
    FCurrentFrame = fromFrame;
    FStartFrame = fromFrame;
    FStopFrame = toFrame;
    FRepetitionsLeft = count;
    const TAviStreamInfo& info = FVideoStream->Info();
    FFramePeriod = AviFramePeriod(info.Scale, info.Rate);
    // The OnStart handler runs before FActive is set and before sound and timer begin.
    DoStart();
    FActive = true;
    if (FAudioStream)
        StartSound(FCurrentFrame, FStopFrame);
    FTimerRunning = StartFrameTimer(FFramePeriod);
    if (FTimerRunning)
        FFrames->DecodeAhead(NextFrame());
}

// Does nothing on a stopped player. FActive is cleared before OnStop, so a handler that calls Stop
// again does not raise the event twice.
void TVelaAVIPlay::Stop() {
    if (FTimerRunning) {
        KillFrameTimer();
        FTimerRunning = false;
    }
    if (FActive) {
        FAudio.Stop();
        FActive = false;
        DoStop();
        DrawFrame();
    }
}

void TVelaAVIPlay::Seek(int frame) {
    // Compared before clamping: on frame 99 of 100, Seek(99) lets the film play on, while
    // Seek(500) stops it on the same frame.
    if (frame == FCurrentFrame)
        return;
    Stop();
    FCurrentFrame = ClampFrame(frame);
    Invalidate();
}

void TVelaAVIPlay::StartSound(int fromFrame, int toFrame) {
    if (!FAudioStream || !FPlaySound || !FVideoStream)
        return;
    // Frames are turned into time and time into sound samples, because the two streams count in
    // different units. The last sample is exclusive, so the sound ends where toFrame begins.
    const int32_t first = FAudioStream->TimeToSample(FVideoStream->SampleToTime(fromFrame));
    const int32_t last = FAudioStream->TimeToSample(FVideoStream->SampleToTime(toFrame));
    FAudio.Play(this, FAudioStream, first, last);
}

// Asked before each advance. In the range 3 to 5, frame 5 is set back to 2 and the caller's
// increment makes it 3. With two repetitions left the first end counts down to 1 and rewinds, the
// second reaches 0 and stops.
bool TVelaAVIPlay::CheckRangeEnd(bool& soundDue) {
    if (FCurrentFrame < FStopFrame)
        return true;
    if (FRepetitionsLeft > 0 && --FRepetitionsLeft == 0) {
        Stop();
        return false;
    }
    FCurrentFrame = FStartFrame - 1;
    soundDue = true;
    return true;
}

void TVelaAVIPlay::FrameTimerStep(uint32_t periods) {
    bool soundDue = false;
    for (uint32_t i = 0; i < periods; ++i) {
        if (!CheckRangeEnd(soundDue))
            return;
        ++FCurrentFrame;
    }
    // Once for all the passes a catching-up step began: the sound starts with the last of them.
    if (soundDue)
        StartSound(FStartFrame, FStopFrame);
    // A late step draws once: three periods from frame 10 show 13 and skip 11 and 12.
    if (periods && !FPainting)
        DrawFrame();
    if (periods && FFrames)
        FFrames->DecodeAhead(NextFrame());
}

bool TVelaAVIPlay::StartFrameTimer(uint32_t periodMs) {
    const uint64_t generation = ++FTimerGeneration;
    FPendingPeriods = 0;
    // The first period since the last step posts a call; later ones just raise the count, so a
    // slow paint does not fill the event queue. The generation travels with the call to tell it
    // from those of a newer timer.
    return FTimer.Start(periodMs, [this, generation] {
        if (FPendingPeriods.fetch_add(1) == 0)
            QMetaObject::invokeMethod(this, [this, generation] { RunTimerStep(generation); }, Qt::QueuedConnection);
    });
}

void TVelaAVIPlay::KillFrameTimer() {
    FTimer.Stop();
    // A step still queued belongs to the timer just killed: it must find nothing to do.
    ++FTimerGeneration;
    FPendingPeriods = 0;
}

// The count is taken and zeroed in one operation before the step runs, so a period that ends
// meanwhile posts a new call and is not lost.
void TVelaAVIPlay::RunTimerStep(uint64_t generation) {
    if (generation != FTimerGeneration)
        return;
    // The step runs from the event loop, like a timer's event: an OnStop handler may raise.
    RunHandler([this] { FrameTimerStep(FPendingPeriods.exchange(0)); });
}

// StartSound names this control as the window for the device's reports, so finished sound buffers
// arrive here and are refilled by FAudio.
void TVelaAVIPlay::customEvent(QEvent* event) {
    if (event->type() == TWaveDoneEvent::EventType()) {
        const auto* done = static_cast<TWaveDoneEvent*>(event);
        FAudio.BufferDone(done->Header, done->Device);
        return;
    }
    inherited::customEvent(event);
}

// Drawing.

void TVelaAVIPlay::DrawFrame() {
    if (PlanPaint().Kind != TAviPaintKind::Nothing)
        Repaint();
}

TAviPaintPlan TVelaAVIPlay::PlanPaint() const {
    const TWinControl* parent = Parent();
    if (FPainting || Loading() || Reading() || !parent || parent->Loading() || parent->Reading() || !View() ||
        !GetVisible())
        return {};
    if (!FTransparent)
        return {FIsOpen ? TAviPaintKind::Opaque : TAviPaintKind::FillColor, false};
    // When the film is not playing the flag is true; while it plays, it is true just after
    // something marked the background stale, such as a move.
    return {TAviPaintKind::Transparent, FBackgroundStale || !FActive};
}

TAviPlacement TVelaAVIPlay::CalcPlacement() {
    FPlacement = CalcAviPlacement({FIsOpen, FFrameWidth, FFrameHeight, GetWidth(), GetHeight(), FStretch, FCenter});
    return FPlacement;
}

std::vector<TRect> TVelaAVIPlay::EraseBands() {
    // A stretched image fills the control and leaves no bands.
    if (PlanPaint().Kind == TAviPaintKind::Nothing || FTransparent || FStretch)
        return {};
    return AviEraseBands(CalcPlacement(), GetWidth(), GetHeight());
}

const TFrameImage* TVelaAVIPlay::CurrentImage() { return FFrames ? FFrames->Frame(FCurrentFrame) : nullptr; }

void TVelaAVIPlay::UpdateAutoSize() {
    if (!FAutoSize || !FIsOpen || !FVideoStream)
        return;
    const TAviRect& frame = FVideoStream->Info().Frame;
    TRect old{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
    SetBounds(GetLeft(), GetTop(), frame.Right - frame.Left, frame.Bottom - frame.Top);
    // Qt draws nothing while bounds change, so the parent's drawing need not be held meanwhile.
    if (!FRedrawParent)
        return;
    const TRect now{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
    // The top left corner stays, so shrinking from 200 to 120 wide at equal height uncovers the
    // strip at the right. Shrinking both ways gives the whole old rectangle, and growing gives an
    // empty one.
    const TRect uncovered = SubtractRect(old, now);
    if (TWinControl* parent = Parent(); parent && !IsRectEmpty(uncovered)) {
        parent->Invalidate();
        for (TWinControl* child : parent->WinControls()) {
            TRect bounds{child->GetLeft(), child->GetTop(), child->GetLeft() + child->GetWidth(),
                         child->GetTop() + child->GetHeight()};
            TRect common;
            if (child != this && IntersectRect(common, bounds, uncovered))
                child->Invalidate();
        }
    }
}

void TVelaAVIPlay::WindowMoved() {
    FBackgroundStale = true;
    DrawFrame();
}

void TVelaAVIPlay::WindowResized() {
    FBackgroundStale = true;
    UpdateAutoSize();
    // A playing film is not drawn here, as its next step paints it.
    if (!FActive)
        DrawFrame();
}
