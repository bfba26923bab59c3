#include "wxutil/WxUtil.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace wxutil {

namespace {

wxString readUserDecimalSeparator()
{
    // The user's choice, not the process's "C": ask a locale object made from
    // the environment, so setlocale of the process is never touched.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user)
        return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    wxString result = (radix && *radix) ? wxString::FromUTF8(radix) : wxString(".");
    freelocale(user);
    return result.empty() ? wxString(".") : result;
}

} // namespace

wxString getLocaleDecimalSeparator()
{
    static const wxString separator = readUserDecimalSeparator();
    return separator;
}

} // namespace wxutil
