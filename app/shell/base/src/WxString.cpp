/*
 * Converts text between orvo::String and wxString, with wxMBConvUTF16 decoding and encoding the
 * UTF-16 bytes in between.
 */
#include "wxutil/WxString.h"

#include <wx/mstream.h>
#include <wx/strconv.h>

namespace wxutil {

wxString toWxString(const orvo::String& text)
{
    orvo::String utf16 = text.toUTF16();
    const int bytes = utf16->getDataSize();
    if (utf16->isNull() || bytes <= 0)
        return wxString();
    wxMBConvUTF16 conv;
    // The byte count is passed along, so the conversion does not search for a terminator.
    return wxString(static_cast<const char*>(utf16->getData()), conv, static_cast<size_t>(bytes));
}

orvo::String fromWxString(const wxString& text)
{
    if (text.empty())
        return orvo::String::fromUTF16(u"", 0);
    wxMBConvUTF16 conv;
    const wxScopedCharBuffer buffer = text.mb_str(conv);
    // The buffer's length counts bytes: 6 bytes give 3 code units.
    return orvo::String::fromUTF16(reinterpret_cast<const char16_t*>(buffer.data()),
                                   static_cast<int>(buffer.length() / sizeof(char16_t)));
}

} // namespace wxutil
