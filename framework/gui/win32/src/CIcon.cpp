/*
 * Wraps an icon handle, works out its pixel size from the icon's bitmaps at construction, and
 * destroys the handle at the end if it is owned.
 */
#include "orvo/gui/win32/CIcon.h"

#include <cstdlib>

namespace orvo::gui::win32 {

CIcon::CIcon(winapi::HICON icon, bool owned) : m_icon(icon), m_owned(owned)
{
    winapi::ICONINFO info{};
    if (!icon || !winapi::GetIconInfo(icon, &info)) {
        return;
    }
    winapi::BITMAP bitmap{};
    if (info.hbmColor) {
        if (winapi::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) {
            m_width = std::abs(bitmap.bmWidth);
            m_height = std::abs(bitmap.bmHeight);
        }
    } else if (info.hbmMask && winapi::GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap)) {
        // A monochrome icon's mask holds the AND mask above the XOR mask.
        m_width = std::abs(bitmap.bmWidth);
        // A 32 by 64 mask thus gives a 32 by 32 icon.
        m_height = std::abs(bitmap.bmHeight) / 2;
    }
    // GetIconInfo makes new bitmaps for the caller, so both must be deleted here.
    if (info.hbmColor) {
        winapi::DeleteObject(info.hbmColor);
    }
    if (info.hbmMask) {
        winapi::DeleteObject(info.hbmMask);
    }
}

CIcon::~CIcon()
{
    if (m_owned && m_icon) {
        winapi::DestroyIcon(m_icon);
    }
}

} // namespace orvo::gui::win32
