/*
 * Routes orvo's text lookups to the locale manager. Creating the localizer object installs a plain
 * function as orvo's process-wide hook; that function fetches the localizer, which passes key and
 * default text on to the locale manager. The destructor takes the hook out again.
 */
#include "wxutil/StringLocalizer.h"

#include "orvo/Singleton.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/WxString.h"

namespace wxutil {

namespace {

orvo::String localizeThroughProcessLocalizer(const orvo::String& key, const orvo::String& defaultText)
{
    return getStringLocalizer()->localize(key, defaultText);
}

orvo::P<orvo::IStringLocalizer> createStringLocalizer()
{
    orvo::P<orvo::IStringLocalizer> localizer = orvo::createObject<CMyStringLocalizer>();
    // Set after the object has been created, so a failed creation leaves the old hook in place.
    orvo::setLocalizeFunction(&localizeThroughProcessLocalizer);
    return localizer;
}

} // namespace

CMyStringLocalizer::~CMyStringLocalizer()
{
    // Back to the English defaults once the process localizer is gone.
    orvo::LocalizeFunction mine = &localizeThroughProcessLocalizer;
    // Clears the hook only if it is still this function; one that somebody else has installed
    // since then stays.
    orvo::detail::localizeFunction.compare_exchange_strong(mine, nullptr, std::memory_order_acq_rel);
}

orvo::String CMyStringLocalizer::localize(const orvo::String& key, const orvo::String& defaultText)
{
    return halv::localeManager()->localize(key, defaultText);
}

ORVO_DEFINE_SINGLETON_ACCESSOR(orvo::IStringLocalizer, getStringLocalizer, &createStringLocalizer)

wxString localizeToWxString(const orvo::String& key, const orvo::String& defaultText)
{
    return toWxString(orvo::localizeText(key, defaultText).toUTF16());
}

} // namespace wxutil

namespace orvo {

String localize(const String& key, const String& defaultText)
{
    return wxutil::getStringLocalizer()->localize(key, defaultText);
}

} // namespace orvo
