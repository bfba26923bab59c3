#pragma once

// A cursor handle; system cursors are not owned.

#include "orvo/gui/win32/Win32Resources.h"

namespace orvo::gui::win32 {

class CMouseCursor : public CObject, public virtual IWin32MouseCursor {
public:
    CMouseCursor(winapi::HCURSOR cursor, bool owned) : m_cursor(cursor), m_owned(owned) {}
    ~CMouseCursor() override;

    winapi::HCURSOR getHandle() override { return m_cursor; }

private:
    winapi::HCURSOR m_cursor;
    bool m_owned;
};

} // namespace orvo::gui::win32
