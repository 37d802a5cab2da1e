/*
 * Sets up the image control and loads its picture in two steps: the stream's Data block is kept
 * aside while properties are read and handed to the picture in Loaded.
 */
#include "pageplayer/toolkit/GIFImage.h"

#include "pageplayer/toolkit/Filer.h"

TGIFImage::TGIFImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
    // Repaints the control whenever the picture reports a change.
    FPicture.OnChange = [this] { Invalidate(); };
}

void TGIFImage::DefineProperties(TFiler& filer) {
    TGraphicControl::DefineProperties(filer);
    filer.DefineProperty("Data", [this](TReader& reader) {
        FStoredData = PictureFromBlock(reader.ReadBinary());
        // Tells a block that was read but is empty from no block at all; only the latter leaves
        // the picture alone.
        FStoredDataRead = true;
    });
}

void TGIFImage::Loaded() {
    TGraphicControl::Loaded();
    if (FStoredDataRead)
        FPicture.SetData(FStoredData);
    // Dropped after use, so a further Loaded call does not set the old data again.
    FStoredData.clear();
    FStoredDataRead = false;
}
