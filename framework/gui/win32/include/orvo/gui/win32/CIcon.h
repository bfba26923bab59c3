#pragma once

// An icon handle with its size.

#include "orvo/gui/win32/Win32Resources.h"

namespace orvo::gui::win32 {

class CIcon : public CObject, public virtual IWin32Icon {
public:
    // The size of the colour bitmap, or of the upper half of the mask of a
    // monochrome icon; 0 x 0 for a handle that is no icon.
    CIcon(winapi::HICON icon, bool owned);
    ~CIcon() override;

    CSize getSize() override { return {m_width, m_height}; }
    winapi::HICON getHandle() override { return m_icon; }

private:
    winapi::HICON m_icon;
    bool m_owned;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

} // namespace orvo::gui::win32
