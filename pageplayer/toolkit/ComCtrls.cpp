/*
 * Holds a progress bar's position inside its range and asks for a paint only on a change.
 */
#include "pageplayer/toolkit/ComCtrls.h"

#include <algorithm>

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetParams(int min, int max) {
    if (max < min)
        throw EInvalidOperation(Format(SPropertyOutOfRange, metaObject()->className()));
    if (min == FMin && max == FMax)
        return;
    FMin = min;
    FMax = max;
    // With the position at 80, lowering FMax to 50 leaves 50; raising it again does not restore
    // 80.
    FPosition = std::clamp(FPosition, FMin, FMax);
    Invalidate();
}

void TProgressBar::SetPosition(int v) {
    v = std::clamp(v, FMin, FMax);
    if (v == FPosition)
        return;
    FPosition = v;
    Invalidate();
}
