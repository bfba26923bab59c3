#pragma once

// Where a text was drawn on a picture: the bounds of its ink, to see whether
// a text fits the box it was laid out in.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace testsupport {

// The smallest rectangle holding every pixel the test accepts; empty when
// there is none.
inline wxRect inkBounds(const wxImage& image, const std::function<bool(int, int)>& ink)
{
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (ink(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// The pixels that differ from the background colour by at least `level` in
// a channel; with alpha, only those at least half opaque.
inline wxRect inkBounds(const wxImage& image, const wxColour& background, int level = 48)
{
    return inkBounds(image, [&](int x, int y) {
        if (image.HasAlpha() && image.GetAlpha(x, y) < 128) {
            return false;
        }
        return std::abs(image.GetRed(x, y) - background.Red()) >= level ||
               std::abs(image.GetGreen(x, y) - background.Green()) >= level ||
               std::abs(image.GetBlue(x, y) - background.Blue()) >= level;
    });
}

// Both rectangles' edges within `slack` pixels of each other.
inline bool sameBounds(const wxRect& a, const wxRect& b, int slack)
{
    return std::abs(a.GetLeft() - b.GetLeft()) <= slack && std::abs(a.GetTop() - b.GetTop()) <= slack &&
           std::abs(a.GetRight() - b.GetRight()) <= slack && std::abs(a.GetBottom() - b.GetBottom()) <= slack;
}

} // namespace testsupport
