/*
 * Looks up texts by case-sensitive key, with a mutex around access to the table, and turns to an
 * optional fallback localizer for keys it does not have.
 */
#include "orvo/StringLocalizer.h"

#include "orvo/MutexLock.h"
#include "orvo/detail/LocalMutex.h"

namespace orvo {

CStringLocalizer::CStringLocalizer()
    : m_texts(createObject<CValueList>(true)), m_lock(detail::createLocalMutex())
{
}

CStringLocalizer::~CStringLocalizer() = default;

void CStringLocalizer::clear()
{
    CMutexLock lock(m_lock);
    m_texts->clear();
}

void CStringLocalizer::setFallback(IStringLocalizer* fallback)
{
    m_fallback = fallback;
}

void CStringLocalizer::setText(const String& key, const String& text)
{
    CMutexLock lock(m_lock);
    m_texts->setString(key, text);
}

String CStringLocalizer::localize(const String& key, const String& defaultText)
{
    CMutexLock lock(m_lock);
    String text = m_texts->getString(key);
    // A key stored with a null text counts as missing too. The default text is passed along, so
    // the last localizer in the chain can return it.
    if (!text->isNull()) {
        return text;
    }
    if (m_fallback) {
        return m_fallback->localize(key, defaultText);
    }
    return defaultText;
}

} // namespace orvo
