#pragma once

// A thread-safe table from message keys to translated texts, with an
// optional fallback localizer asked for keys the table lacks and the caller's
// English default as the last resort. Keys are compared exactly.

#include "orvo/Mutex.h"
#include "orvo/ValueList.h"

namespace orvo {

class IStringLocalizer : public virtual IBase {
public:
    virtual void clear() = 0;
    // Set while the localizer is being set up, before other threads use it.
    virtual void setFallback(IStringLocalizer* fallback) = 0;
    // Replaces an earlier text of the key.
    virtual void setText(const String& key, const String& text) = 0;
    // The table's text (an empty text stays empty), else the fallback's
    // answer, else the default.
    virtual String localize(const String& key, const String& defaultText) = 0;
};

class CStringLocalizer : public CObject, public virtual IStringLocalizer {
public:
    CStringLocalizer();
    ~CStringLocalizer() override;

    void clear() override;
    void setFallback(IStringLocalizer* fallback) override;
    void setText(const String& key, const String& text) override;
    String localize(const String& key, const String& defaultText) override;

private:
    P<CValueList> m_texts;
    P<IStringLocalizer> m_fallback;
    P<IMutex> m_lock;
};

} // namespace orvo
