#pragma once
// Internal: icon and cursor objects in the shared handle table, and the
// ICO / CUR reader that LoadImageW and the resources use.

#include "base/KernelObject.h"
#include "gdi32/Surface.h"

#include "winapi/user32/icons.h"

#include <cstddef>
#include <memory>

namespace winapi::detail {

class IconImage final : public KernelObject {
public:
    bool icon = true;
    POINT hotspot{};
    int width = 0;
    int height = 0;
    // 32-bit pixels (straight alpha when `alpha`), or null for a monochrome
    // icon, whose mask then holds AND over XOR at double height.
    std::shared_ptr<Surface> color;
    std::shared_ptr<Surface> mask; // monochrome: 0 or 0xFFFFFF
    bool alpha = false;
    bool shared = false; // system and LR_SHARED images: never destroyed
};

std::shared_ptr<IconImage> iconObject(HICON icon);
HICON registerIcon(std::shared_ptr<IconImage> icon);

// An image from the bytes of an ICO or CUR file: the entry of the asked size
// (0: the first entry's), else the next larger, else the largest, scaled.
// Null with ERROR_INVALID_DATA for malformed data.
std::shared_ptr<IconImage> iconFromFile(const BYTE* data, std::size_t size, bool cursor, int width,
                                        int height);
// The same image at another size (nearest pixel).
std::shared_ptr<IconImage> scaledIcon(const IconImage& icon, int width, int height);
// The system icon of an IDI_ value at 32 or 16 pixels (shared); null with
// ERROR_RESOURCE_NAME_NOT_FOUND for others (Cursors.cpp).
HICON systemIcon(LPCWSTR name, int size);
// Our drag cursors of a drop effect: DROPEFFECT_COPY 1, MOVE 2, LINK 4 (shared).
HCURSOR dragCursor(DWORD effect);
// The IDC_ value of a system cursor handle, 0 for others (for a display backend).
WORD systemCursorId(HCURSOR cursor);
// A colour image from 32-bit pixels where `key` marks the transparent ones.
std::shared_ptr<IconImage> iconFromKeyed(const Surface& pixels, std::uint32_t key, bool isIcon,
                                         POINT hotspot);

} // namespace winapi::detail
