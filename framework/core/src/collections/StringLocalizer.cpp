/*
 * Looks up texts by key in a value list and, when a key has none, asks an optional fallback
 * localizer before using the caller's default. The stored texts are read and changed under a
 * recursive mutex.
 */
#include "orvo/StringLocalizer.h"

#include "orvo/MutexLock.h"

#include <chrono>
#include <mutex>

namespace orvo {

namespace {

// A recursive mutex of the standard library: the framework's mutex factory
// lives in the platform services, which the core must not use.
class CLocalMutex : public CObject, public virtual IMutex {
public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }
    bool tryLock(std::int32_t timeoutMillis) override
    {
        if (timeoutMillis < 0) {
            m_mutex.lock();
            return true;
        }
        return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMillis));
    }

private:
    std::recursive_timed_mutex m_mutex;
};

} // namespace

CStringLocalizer::CStringLocalizer()
    : m_texts(createObject<CValueList>(true)), m_lock(P<IMutex>(new CLocalMutex(), takeOver))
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
    // A key stored with a null text counts as missing, while an empty text is returned.
    if (!text->isNull()) {
        return text;
    }
    if (m_fallback) {
        // The default travels along, so the last localizer in the chain applies it.
        return m_fallback->localize(key, defaultText);
    }
    return defaultText;
}

} // namespace orvo
