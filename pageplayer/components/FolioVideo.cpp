/*
 * Builds and drives a small film panel. LoadVideo makes the player, button and bar anew and lays
 * them out from the player's size. After that the button click switches between PlayVideo and
 * StopVideo, and a timer copies the player's frame number to the bar and stops the film at its
 * last frame. Playing is the state the click goes by, so each path that starts or stops playback
 * has to update it.
 */
#include "pageplayer/components/FolioVideo.h"

#include "pageplayer/components/AviPlay.h"
#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ComCtrls.h"
#include "pageplayer/toolkit/TypInfo.h"

#include <exception>

namespace {

constexpr const char* PlayGlyph = "DATA\\pl.bmp";
constexpr const char* StopGlyph = "DATA\\st.bmp";

} // namespace

const TProgramFolder& TFolioVideo::ProgramFolder() {
    // Looked up on first use, so a folder set beforehand is kept.
    if (!FProgramFolder)
        FProgramFolder = TProgramFolder::OfExecutable();
    return *FProgramFolder;
}

TNotifyEvent TFolioVideo::Handler(const char* name) {
    TNotifyEvent handler;
    handler.Data = this;
    // The method is found by its name at run time: a handler renamed in the class must be renamed
    // in the string passed here too.
    handler.Code = GetTypeData(this).FindMethod(name);
    return handler;
}

void TFolioVideo::ShowGlyph(const char* winPath, const char* fallbackCaption) {
    try {
        if (std::optional<std::string> path = ProgramFolder().Resolve(winPath)) {
            PlayButton->GetGlyph()->LoadFromFile(*path);
            return;
        }
    } catch (const std::exception&) {
    }
    PlayButton->SetCaption(fallbackCaption);
}

bool TFolioVideo::HasContent() const { return Player && PlayButton && ProgressBar; }

void TFolioVideo::LoadVideo(const QByteArray& FileName) {
    Playing = false;

    delete Player;
    Player = new TVelaAVIPlay(this);
    Player->SetParent(this);
    // The panel's player is always drawn opaque.
    Player->SetTransparent(false);
    // The name is set before any size is read, as all the layout below follows the player's size.
    Player->SetFileName(FileName);
    Player->SetLeft(5);
    Player->SetTop(5);
    // A player of 100 by 50 gives a panel of 110 by 90, the button at top 67, and a bar from 25 to
    // 105, flush with the player's right edge.
    SetWidth(Player->GetWidth() + 10);
    SetHeight(Player->GetHeight() + 40);
    Player->SetActive(false);

    delete PlayButton;
    PlayButton = new TSpeedButton(this);
    PlayButton->SetVisible(false);
    PlayButton->SetParent(this);
    PlayButton->SetWidth(15);
    PlayButton->SetHeight(15);
    PlayButton->SetTop(Player->GetHeight() + 17);
    PlayButton->SetLeft(5);
    ShowGlyph(PlayGlyph, ">");
    PlayButton->SetOnClick(Handler("PlayButtonClick"));
    PlayButton->SetVisible(true);

    delete ProgressBar;
    ProgressBar = new TProgressBar(this);
    ProgressBar->SetParent(this);
    ProgressBar->SetVisible(false);
    ProgressBar->SetHeight(10);
    ProgressBar->SetTop(PlayButton->GetTop());
    ProgressBar->SetLeft(PlayButton->GetLeft() + 20);
    ProgressBar->SetWidth(Player->GetWidth() - 20);
    // No frames (the film did not open) is a maximum below the minimum: the bar raises.
    ProgressBar->SetMin(1);
    ProgressBar->SetMax(Player->FrameCount());
    ProgressBar->SetVisible(true);
}

void TFolioVideo::PlayButtonClick(QObject*) {
    if (Playing)
        StopVideo();
    else
        PlayVideo();
}

void TFolioVideo::PlayVideo() {
    if (!HasContent())
        return;
    ShowGlyph(StopGlyph, "[]");
    Player->SetActive(true);
    // The old timer goes first, so repeated calls leave one timer ticking.
    delete ProgressTimer;
    ProgressTimer = new TTimer(this);
    ProgressTimer->SetEnabled(true);
    ProgressTimer->SetInterval(100);
    ProgressTimer->SetOnTimer(Handler("ProgressTimerTick"));
    Playing = true;
}

void TFolioVideo::ProgressTimerTick(QObject*) {
    if (!HasContent())
        return;
    ProgressBar->SetPosition(Player->CurrentFrame());
    // Frames count from 0: a film of 250 frames ends at 249.
    if (Player->CurrentFrame() == Player->FrameCount() - 1) {
        Player->Stop();
        StopVideo();
    }
}

void TFolioVideo::StopVideo() {
    if (!HasContent())
        return;
    Player->Stop();
    // Frame 1, not the first frame, is the still picture of a stopped film.
    Player->Seek(1);
    ProgressBar->SetPosition(1);
    // Only disabled, not deleted, because this may be running inside the timer's own tick.
    if (ProgressTimer)
        ProgressTimer->SetEnabled(false);
    ShowGlyph(PlayGlyph, ">");
    Playing = false;
}
