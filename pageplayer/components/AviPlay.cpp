#include "pageplayer/components/AviPlay.h"

#include <algorithm>

TVelaAVIPlay::TVelaAVIPlay(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 100, 50); }

int TVelaAVIPlay::ClampFrame(int frame) const {
    if (!FIsOpen)
        return frame;
    return std::clamp(frame, 0, std::max(FFrameCount - 1, 0));
}
