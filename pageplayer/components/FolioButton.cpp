/*
 * Builds the page button and gives two of its names their starting values.
 */
#include "pageplayer/components/FolioButton.h"

TFolioButton::TFolioButton(TComponent* owner) : TBitBtn(owner) {
    FMusicName = "";
    FPictPath = "";
}
