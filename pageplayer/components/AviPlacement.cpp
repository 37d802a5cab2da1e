#include "pageplayer/components/AviPlacement.h"

#include <algorithm>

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

uint32_t KeyOutBottomLeft(TPixelRows image) {
    if (!image.Pixels || image.Width <= 0 || image.Height <= 0)
        return 0;
    constexpr uint32_t Colour = 0x00FFFFFF, Opaque = 0xFF000000;
    const uint32_t key = image.Pixels[ptrdiff_t(image.Height - 1) * image.Stride] & Colour;
    for (int y = 0; y < image.Height; ++y) {
        uint32_t* row = image.Pixels + ptrdiff_t(y) * image.Stride;
        for (int x = 0; x < image.Width; ++x)
            row[x] = (row[x] & Colour) == key ? 0 : row[x] | Opaque;
    }
    return key;
}
