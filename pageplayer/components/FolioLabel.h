#pragma once
// The page label: a 3D label that carries a page number and a sound clip name.

#include "pageplayer/components/Mylabel.h"

class TFolioLabel : public TmyLabel3d {
    Q_OBJECT
    Q_PROPERTY(int NumPage MEMBER FNumPage)
    Q_PROPERTY(QByteArray MusicName MEMBER FMusicName)
    Q_CLASSINFO("Default:NumPage", "0")
public:
    using inherited = TmyLabel3d;
    explicit TFolioLabel(TComponent* owner) : TmyLabel3d(owner) {}

    int NumPage() const { return FNumPage; }
    const QByteArray& MusicName() const { return FMusicName; }

private:
    int FNumPage = 0;
    QByteArray FMusicName;
};
