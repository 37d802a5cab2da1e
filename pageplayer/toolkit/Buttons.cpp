/*
 * Hooks each button's glyph to Invalidate and keeps its glyph count between 1 and 4.
 */
#include "pageplayer/toolkit/Buttons.h"

#include <algorithm>

namespace {

// A count of 0 becomes 1, and 9 becomes 4.
quint8 GlyphCount(quint8 count) { return std::clamp<quint8>(count, 1, 4); }

} // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
    FGlyph.OnChange = [this] { Invalidate(); };
}

void TBitBtn::SetNumGlyphs(quint8 count) {
    FNumGlyphs = GlyphCount(count);
    Invalidate();
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
    FGlyph.OnChange = [this] { Invalidate(); };
}

void TSpeedButton::SetNumGlyphs(quint8 count) {
    FNumGlyphs = GlyphCount(count);
    Invalidate();
}
