#pragma once
// The page button: what a press does (page number, sound clip, program or document) is in its
// added properties.

#include "pageplayer/toolkit/Buttons.h"

class TFolioButton : public TBitBtn {
    Q_OBJECT
    Q_PROPERTY(int NumPage MEMBER FNumPage)
    Q_PROPERTY(QByteArray MusicName MEMBER FMusicName)
    Q_PROPERTY(QByteArray PictPath MEMBER FPictPath)
    Q_PROPERTY(QByteArray Autonom MEMBER FAutonom)
    Q_PROPERTY(QByteArray Inet MEMBER FInet)
    Q_CLASSINFO("Default:NumPage", "0")
public:
    using inherited = TBitBtn;
    explicit TFolioButton(TComponent* owner);

    int NumPage() const { return FNumPage; }
    const QByteArray& MusicName() const { return FMusicName; }
    const QByteArray& PictPath() const { return FPictPath; }
    const QByteArray& Autonom() const { return FAutonom; }
    const QByteArray& Inet() const { return FInet; }

private:
    int FNumPage = 0;
    QByteArray FMusicName, FPictPath, FAutonom, FInet;
};
