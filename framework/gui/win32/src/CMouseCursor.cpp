/*
 * Destroys the wrapped cursor handle only if this object owns it.
 */
#include "orvo/gui/win32/CMouseCursor.h"

namespace orvo::gui::win32 {

CMouseCursor::~CMouseCursor()
{
    if (m_owned && m_cursor) {
        winapi::DestroyCursor(m_cursor);
    }
}

} // namespace orvo::gui::win32
