/*
 * Converts between orvo strings, wxString and std::u16string by way of UTF-16 bytes in the
 * machine's order. The std::u16string functions go through the other two, so null and empty texts
 * are handled there.
 */
#include "wxutil/WxString.h"

#include <wx/mstream.h>
#include <wx/strconv.h>

namespace wxutil {

wxString toWxString(const orvo::String& text)
{
    orvo::String utf16 = text.toUTF16();
    // A size in bytes, passed on as the length, so the conversion does not depend on a closing
    // zero.
    const int bytes = utf16->getDataSize();
    if (utf16->isNull() || bytes <= 0)
        return wxString();
    wxMBConvUTF16 conv;
    return wxString(static_cast<const char*>(utf16->getData()), conv, static_cast<size_t>(bytes));
}

orvo::String fromWxString(const wxString& text)
{
    if (text.empty())
        return orvo::String::fromUTF16(u"", 0);
    // The buffer's length is in bytes: a character outside the basic plane takes 4 and counts as
    // two units.
    wxMBConvUTF16 conv;
    const wxScopedCharBuffer buffer = text.mb_str(conv);
    return orvo::String::fromUTF16(reinterpret_cast<const char16_t*>(buffer.data()),
                                   static_cast<int>(buffer.length() / sizeof(char16_t)));
}

std::u16string toUtf16(const wxString& text)
{
    const orvo::String utf16 = fromWxString(text);
    const auto* data = static_cast<const char16_t*>(utf16->getData());
    const int bytes = utf16->getDataSize();
    if (!data || bytes <= 0)
        return {};
    return std::u16string(data, static_cast<std::size_t>(bytes) / sizeof(char16_t));
}

wxString fromUtf16(std::u16string_view text)
{
    return toWxString(orvo::String::fromUTF16(text.data(), static_cast<int>(text.size())));
}

} // namespace wxutil
