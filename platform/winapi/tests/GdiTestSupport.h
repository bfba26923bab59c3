/*
 * Gives drawing tests a canvas whose pixels can be read straight from memory. The constructor
 * fills the bitmap with kFill, the test draws through dc, and changed() then yields the exact
 * coordinates that were touched. Indexing depends on width and height, so neither may change after
 * construction.
 */
#pragma once
// A memory context over a 32-bit top-down DIB section, pre-filled with a
// known opaque colour, for pixel-exact checks.

#include "winapi/gdi32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace gditest {

constexpr std::uint32_t kFill = 0xFF112233u;

struct DibCanvas {
    DibCanvas(int width, int height) : width(width), height(height)
    {
        winapi::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(winapi::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run top-down, so bits[0] is the pixel at (0, 0) and
        // at() needs no flip.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = winapi::BI_RGB;
        void* pixels = nullptr;
        bitmap = winapi::CreateDIBSection(nullptr, &info, winapi::DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<std::uint32_t*>(pixels);
        dc = winapi::CreateCompatibleDC(nullptr);
        previous = winapi::SelectObject(dc, bitmap);
        fill(kFill);
    }
    ~DibCanvas()
    {
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        winapi::SelectObject(dc, previous);
        winapi::DeleteDC(dc);
        winapi::DeleteObject(bitmap);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    void fill(std::uint32_t value) { std::fill(bits, bits + width * height, value); }
    // There is no bounds check. Rows of 32-bit pixels need no padding, so the stride is width: on
    // a canvas 10 wide, (3, 2) is bits[23].
    std::uint32_t at(int x, int y) const { return bits[y * width + x]; }
    // The pixels that no longer hold `untouched`.
    std::set<std::pair<int, int>> changed(std::uint32_t untouched = kFill) const
    {
        std::set<std::pair<int, int>> out;
        // A pixel drawn in exactly the untouched value counts as unchanged, so a test has to draw
        // in another colour.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != untouched)
                    out.insert({x, y});
        return out;
    }

    int width;
    int height;
    winapi::HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    winapi::HDC dc = nullptr;
    winapi::HGDIOBJ previous = nullptr;
};

} // namespace gditest
