/*
 * Gives new controls their starting size and flags; base constructors run first, so a memo's 185
 * by 89 replaces the edit's 121 by 25.
 */
#include "pageplayer/toolkit/StdCtrls.h"

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 75, 25);
    FTabStop = true;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 25);
    FTabStop = true;
    // Set together with FColor, so an edit starts with its own window colour instead of its
    // parent's.
    FParentColor = false;
    FColor = clWindow;
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
    SetBounds(0, 0, 185, 89);
    FLines.OnChange = [this] { Invalidate(); };
}
