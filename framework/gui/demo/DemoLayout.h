#pragma once

// Where the toolkit demo puts its windows, in client coordinates of the frame
// (pages: of the tab view's page), and the canvas picture's colours. Shared
// by the program and its driver, which finds the controls on the display
// from these numbers.

#include <algorithm>
#include <cstdint>

namespace demo {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int kFrameWidth = 900;
inline constexpr int kFrameHeight = 640;
inline constexpr int kMargin = 8;

struct Layout {
    Box label;
    Box name;
    Box add;
    Box remove;
    Box play;
    Box table;
    Box tabs;
    Box status;
};

// The frame's windows for its client size.
inline Layout layoutFor(int width, int height)
{
    Layout l;
    l.label = {kMargin, kMargin + 4, 44, 18};
    l.name = {56, kMargin, 180, 24};
    l.add = {244, kMargin, 80, 24};
    l.remove = {332, kMargin, 80, 24};
    l.play = {420, kMargin, 90, 24};
    const int top = 40;
    const int bottom = std::max(top + 40, height - 32);
    l.table = {kMargin, top, 330, bottom - top};
    l.tabs = {346, top, std::max(80, width - 346 - kMargin), bottom - top};
    l.status = {kMargin, height - 24, std::max(40, width - 2 * kMargin), 18};
    return l;
}

// The "Values" page.
inline constexpr Box kProgress{12, 12, 300, 20};
inline constexpr Box kSlider{12, 44, 300, 32};
inline constexpr Box kDatePicker{12, 88, 140, 24};
inline constexpr Box kTimePicker{164, 88, 140, 24};
inline constexpr Box kEffectLabel{12, 128, 50, 18};
inline constexpr Box kEffect{66, 124, 160, 24};
inline constexpr Box kLoop{12, 160, 120, 22};
inline constexpr Box kFast{12, 190, 120, 22};
inline constexpr Box kSlow{140, 190, 120, 22};

// The canvas: a checkerboard of squares of kChecker pixels, light and dark,
// under the 256 x 256 gradient scaled to the page; the ellipse and the line
// fan keep to the lower right half.
inline constexpr int kChecker = 16;
inline constexpr int kGradientSize = 256;

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The gradient's pixel (opaque).
inline Rgb gradientAt(int x, int y)
{
    return {x, y, 255 - x};
}

inline Rgb checkerAt(int x, int y)
{
    const bool light = ((x / kChecker) + (y / kChecker)) % 2 == 0;
    const int level = light ? 0xFF : 0xC0;
    return {level, level, level};
}

} // namespace demo
