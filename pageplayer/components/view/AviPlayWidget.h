#pragma once
// The AVI player control's window: paints the frame opaque (smoothly scaled, erasing only the
// bands around it) or keyed over a copy of the parent's picture, and keeps that copy up to date.
// The copy is taken again when the player moves or is resized, while it is idle, and when a
// control of the same owner that overlaps it repaints or is resized: an application event filter,
// present while any player window lives, watches for that.

#include "pageplayer/components/AviPlay.h"
#include "pageplayer/toolkit/ControlView.h"

#include <QImage>

// The control's view makes it and deletes it, so it never outlives its player.
class TAviPlayWidget : public TControlWidget {
    Q_OBJECT
public:
    TAviPlayWidget(TVelaAVIPlay& player, QWidget* parent);
    ~TAviPlayWidget() override;

    TVelaAVIPlay& Player() const { return FPlayer; }
    // How often the parent's picture was taken; the copy as it is now (null when freed).
    int GrabCount() const { return FGrabCount; }
    const QImage& Background() const { return FBackground; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void GrabBackground();

    TVelaAVIPlay& FPlayer;
    QImage FBackground;
    QImage FComposition;  // scratch of the transparent paint, kept for its memory
    int FGrabCount = 0;
};
