#pragma once
// The drawing rules of the AVI player control that need no display: where the image goes in the
// control, the bands erased around it, rectangle arithmetic as the window system does it, and the
// key colour of a transparent frame.

#include "pageplayer/toolkit/TkTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TAviPlacement {
    int OffsetX = 0, OffsetY = 0;       // the image's place in the control; may be negative
    int DrawWidth = 0, DrawHeight = 0;  // source size: the frame's, or the control's with no file
    int DestWidth = 0, DestHeight = 0;  // drawn size: the control's when stretched, else the source's
};

struct TAviPlacementInput {
    bool Open = false;
    int FrameWidth = 0, FrameHeight = 0;
    int Width = 0, Height = 0;  // the control's
    bool Stretch = false, Center = true;
};

TAviPlacement CalcAviPlacement(const TAviPlacementInput& in);

// The four bands around the image (top, left, bottom, right) that the erase fills; empty and
// inverted bands are left out. The image area itself is never among them.
std::vector<TRect> AviEraseBands(const TAviPlacement& placement, int width, int height);

bool IsRectEmpty(const TRect& r);
// The common part; false (and an empty result) when there is none.
bool IntersectRect(TRect& result, const TRect& a, const TRect& b);
// r minus cut, where the difference is a rectangle: r shrinks only where cut spans it across a
// whole side, and vanishes when cut covers it.
TRect SubtractRect(const TRect& r, const TRect& cut);

// Rows of 32-bit pixels (0xAARRGGBB in memory order B, G, R, A), stride in pixels.
struct TPixelRows {
    uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    ptrdiff_t Stride = 0;
};

// Composes a scaled frame keyed over a background into composition (both the background's size),
// the frame's top-left at (x, y) and clipped: the key colour is the frame's bottom-left pixel, and
// where the frame has that colour, or does not reach, the background shows. Returns the key (0 for
// an empty frame). One pass over the picture, no blending.
uint32_t ComposeKeyed(TPixelRows composition, const TPixelRows& background, const TPixelRows& frame, int x, int y);
