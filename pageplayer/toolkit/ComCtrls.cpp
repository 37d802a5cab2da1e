#include "pageplayer/toolkit/ComCtrls.h"

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }
