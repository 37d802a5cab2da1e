/*
 * Works out where a film's image goes and which pixels it covers, on plain numbers and pixel rows.
 * CalcAviPlacement gives the offsets and sizes from which AviEraseBands cuts the area around the
 * image. The rectangle functions treat right and bottom as exclusive, and ComposeKeyed mixes a
 * frame with its background.
 */
#include "pageplayer/components/AviPlacement.h"

#include <algorithm>

// A 160x40 frame centred in a 100x50 control gets offsets -30 and 5: a larger image hangs over
// both sides equally.
TAviPlacement CalcAviPlacement(const TAviPlacementInput& in) {
    TAviPlacement p;
    p.DrawWidth = in.Open ? in.FrameWidth : in.Width;
    p.DrawHeight = in.Open ? in.FrameHeight : in.Height;
    if (!in.Stretch && in.Center) {
        // C++ division truncates toward zero, as the placement wants (-5 / 2 is -2).
        p.OffsetX = (in.Width - p.DrawWidth) / 2;
        p.OffsetY = (in.Height - p.DrawHeight) / 2;
    }
    p.DestWidth = in.Stretch ? in.Width : p.DrawWidth;
    p.DestHeight = in.Stretch ? in.Height : p.DrawHeight;
    return p;
}

std::vector<TRect> AviEraseBands(const TAviPlacement& p, int width, int height) {
    const int x = p.OffsetX, y = p.OffsetY, right = x + p.DrawWidth, bottom = y + p.DrawHeight;
    // The bands do not overlap. A 60x30 image at (20, 10) in 100x50 gives (0,0,100,10),
    // (0,10,20,50), (20,40,100,50) and (80,10,100,40).
    const TRect bands[] = {
        {0, 0, width, y},
        {0, y, x, height},
        {x, bottom, width, height},
        {right, y, width, bottom},
    };
    std::vector<TRect> kept;
    for (const TRect& band : bands)
        if (!IsRectEmpty(band))
            kept.push_back(band);
    return kept;
}

bool IsRectEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

bool IntersectRect(TRect& result, const TRect& a, const TRect& b) {
    result = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(result) || IsRectEmpty(a) || IsRectEmpty(b)) {
        result = {};
        return false;
    }
    return true;
}

TRect SubtractRect(const TRect& r, const TRect& cut) {
    if (IsRectEmpty(r))
        return {};
    TRect common;
    if (!IntersectRect(common, r, cut))
        return r;
    if (common == r)
        return {};
    TRect rest = r;
    // Cutting columns 0 to 60 off a 100 wide r leaves 60 to 100. A cut at a corner or in the
    // middle matches no case and leaves r whole.
    if (common.Top == r.Top && common.Bottom == r.Bottom) {
        if (common.Left == r.Left)
            rest.Left = common.Right;
        else if (common.Right == r.Right)
            rest.Right = common.Left;
    } else if (common.Left == r.Left && common.Right == r.Right) {
        if (common.Top == r.Top)
            rest.Top = common.Bottom;
        else if (common.Bottom == r.Bottom)
            rest.Bottom = common.Top;
    }
    return rest;
}

uint32_t ComposeKeyed(TPixelRows composition, const TPixelRows& background, const TPixelRows& frame, int x, int y) {
    const bool empty = !frame.Pixels || frame.Width <= 0 || frame.Height <= 0;
    constexpr uint32_t Colour = 0x00FFFFFF, Opaque = 0xFF000000;
    // Alpha is masked off here and in the comparison below, so colour alone decides.
    const uint32_t key = empty ? 0 : frame.Pixels[ptrdiff_t(frame.Height - 1) * frame.Stride] & Colour;
    const int width = composition.Width;
    // The frame's part that falls on the picture, in picture columns and rows.
    const int left = empty ? 0 : std::clamp(x, 0, width), right = empty ? 0 : std::clamp(x + frame.Width, left, width);
    // A frame wholly above or below the picture gives bottom <= top, and then each row is plain
    // background.
    const int top = empty ? 0 : std::max(y, 0), bottom = empty ? 0 : std::min(y + frame.Height, composition.Height);
    for (int row = 0; row < composition.Height; ++row) {
        // __restrict requires that composition shares no memory with background or frame.
        const uint32_t* __restrict back = background.Pixels + ptrdiff_t(row) * background.Stride;
        uint32_t* __restrict to = composition.Pixels + ptrdiff_t(row) * composition.Stride;
        if (row < top || row >= bottom || left == right) {
            std::copy(back, back + width, to);
            continue;
        }
        std::copy(back, back + left, to);
        // Shifted by x so that picture columns index the frame directly: with x = -5, column 0
        // reads frame pixel 5.
        const uint32_t* __restrict from = frame.Pixels + ptrdiff_t(row - y) * frame.Stride - x;
        // Without a branch, so that the compiler takes several pixels at a time.
        for (int column = left; column < right; ++column) {
            const uint32_t pixel = from[column];
            const uint32_t keep = 0u - uint32_t((pixel & Colour) == key);  // all ones on the key
            to[column] = ((pixel | Opaque) & ~keep) | (back[column] & keep);
        }
        std::copy(back + right, back + width, to + right);
    }
    return key;
}
