#pragma once
// The video panel: a panel whose PictPath names the film it shows.

#include "pageplayer/toolkit/ExtCtrls.h"

class TFolioVideo : public TPanel {
    Q_OBJECT
    Q_PROPERTY(QByteArray RussName MEMBER FRussName)
    Q_PROPERTY(QByteArray PictPath MEMBER FPictPath)
public:
    using inherited = TPanel;
    explicit TFolioVideo(TComponent* owner) : TPanel(owner) {}

    const QByteArray& RussName() const { return FRussName; }
    const QByteArray& PictPath() const { return FPictPath; }

private:
    QByteArray FRussName, FPictPath;
};
