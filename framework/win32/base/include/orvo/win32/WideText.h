#pragma once

// A String as zero-terminated UTF-16 text for the Windows calls.

#include "orvo/String.h"

namespace orvo::win32 {

class WideText {
public:
    explicit WideText(const String& text)
        : m_text(text->isNull() ? P<IString>() : String(text.toUTF16())->toZeroTerminated())
    {
    }
    // Null for the null String.
    const char16_t* get() const noexcept
    {
        return m_text ? static_cast<const char16_t*>(m_text->getData()) : nullptr;
    }

private:
    P<IString> m_text;
};

} // namespace orvo::win32
