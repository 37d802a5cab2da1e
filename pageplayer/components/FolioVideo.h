#pragma once
// The video panel: a panel whose PictPath names the film it shows. Its content is made at run
// time by LoadVideo: the film player, a play/stop button and a progress bar below it.

#include "common/WinPath.h"
#include "pageplayer/toolkit/ExtCtrls.h"

#include <optional>

class TVelaAVIPlay;
class TSpeedButton;
class TProgressBar;

class TFolioVideo : public TPanel {
    Q_OBJECT
    Q_PROPERTY(QByteArray RussName MEMBER FRussName)
    Q_PROPERTY(QByteArray PictPath MEMBER FPictPath)
public:
    using inherited = TPanel;
    explicit TFolioVideo(TComponent* owner) : TPanel(owner) {}

    const QByteArray& RussName() const { return FRussName; }
    const QByteArray& PictPath() const { return FPictPath; }

    // Replaces player, button and bar with new ones for the film and fits the panel to the
    // player. A film that does not open leaves a player of 100 by 50 with no frames; the bar
    // then refuses its range with "TProgressBar property out of range", which is raised here
    // with the player and the button in place and the bar hidden.
    void LoadVideo(const QByteArray& FileName);
    void PlayVideo();
    void StopVideo();
    Q_INVOKABLE void PlayButtonClick(QObject* Sender);
    Q_INVOKABLE void ProgressTimerTick(QObject* Sender);

    // The folder whose DATA holds the button's glyphs; the executable's unless set.
    const TProgramFolder& ProgramFolder();
    void SetProgramFolder(TProgramFolder folder) { FProgramFolder = std::move(folder); }

    // All owned by the panel; nullptr until made. The timer exists from the first PlayVideo on.
    bool Playing = false;
    TVelaAVIPlay* Player = nullptr;
    TSpeedButton* PlayButton = nullptr;
    TProgressBar* ProgressBar = nullptr;
    TTimer* ProgressTimer = nullptr;

private:
    // The glyph of the program's file, or the caption when it cannot be loaded.
    void ShowGlyph(const char* winPath, const char* fallbackCaption);
    // A published operation of the panel as an event handler.
    TNotifyEvent Handler(const char* name);
    // Play and stop need what LoadVideo makes.
    bool HasContent() const;

    QByteArray FRussName, FPictPath;
    std::optional<TProgramFolder> FProgramFolder;
};
