/*
 * Carries a wx message as an orvo exception and keeps the wxString, from which clone builds its
 * copy.
 */
#include "graphics/WXError.h"

#include "wxutil/WxString.h"

namespace wxutil {

CWXError::CWXError(const wxString& message) : orvo::CError(fromWxString(message)), m_message(message) {}

orvo::P<orvo::CException> CWXError::clone() const
{
    return orvo::P<orvo::CException>(new CWXError(m_message), orvo::takeOver);
}

} // namespace wxutil
