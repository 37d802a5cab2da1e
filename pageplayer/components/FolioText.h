/*
 * Adds two names to the memo control; they are kept apart from the memo's text, and setting one
 * runs no code of this class.
 */
#pragma once
// The page text box.

#include "pageplayer/toolkit/StdCtrls.h"

class TFolioText : public TMemo {
    Q_OBJECT
    Q_PROPERTY(QByteArray RussName MEMBER FRussName)
    Q_PROPERTY(QByteArray PictPath MEMBER FPictPath)
public:
    using inherited = TMemo;
    explicit TFolioText(TComponent* owner) : TMemo(owner) {}

    const QByteArray& RussName() const { return FRussName; }
    const QByteArray& PictPath() const { return FPictPath; }

private:
    QByteArray FRussName, FPictPath;
};
