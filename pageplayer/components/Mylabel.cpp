/*
 * Handles the light shade, which can be locked to white and later restored.
 */
#include "pageplayer/components/Mylabel.h"

TmyLabel3d::TmyLabel3d(TComponent* owner) : TLabel(owner) {
    SetTransparent(true);
    SetParentColor(false);
}

void TmyLabel3d::SetAShadeLeftTop(TColor v) {
    if (v == FAShadeLeftTop || FAShadeLTSet)
        return;
    FAShadeLeftTop = v;
    Invalidate();
}

void TmyLabel3d::SetAShadeLTSet(bool on) {
    // Only a real change saves the shade; a second switch-on would otherwise overwrite the kept
    // colour with white.
    if (on != FAShadeLTSet) {
        FAShadeLTSet = on;
        if (on) {
            FSavedShadeLeftTop = FAShadeLeftTop;
            FAShadeLeftTop = TColor(16777215);
        } else {
            FAShadeLeftTop = FSavedShadeLeftTop;
        }
    }
    Invalidate();
}
