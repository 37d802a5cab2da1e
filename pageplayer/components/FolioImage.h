/*
 * Adds two names to the GIF picture control; the properties write the fields directly, so setting
 * one runs no code of this class.
 */
#pragma once
// The page picture: an animated GIF picture control.

#include "pageplayer/toolkit/GIFImage.h"

class TFolioImage : public TGIFImage {
    Q_OBJECT
    Q_PROPERTY(QByteArray RussName MEMBER FRussName)
    Q_PROPERTY(QByteArray PictPath MEMBER FPictPath)
public:
    using inherited = TGIFImage;
    explicit TFolioImage(TComponent* owner) : TGIFImage(owner) {}

    const QByteArray& RussName() const { return FRussName; }
    const QByteArray& PictPath() const { return FPictPath; }

private:
    QByteArray FRussName, FPictPath;
};
