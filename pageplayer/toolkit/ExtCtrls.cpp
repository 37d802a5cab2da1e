#include "pageplayer/toolkit/ExtCtrls.h"

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
    FAlignment = Tk::TAlignment::taCenter;
    SetColor(clBtnFace);
    FUseDockManager = true;
}
