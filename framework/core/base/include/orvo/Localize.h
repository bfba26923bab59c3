#pragma once

// The framework's way into the process-wide message localizer. Every text
// with a message key is looked up here; the application shell installs the
// function that asks its localizer. Until then the English default is used,
// so the framework works on its own.

#include "orvo/String.h"

#include <atomic>

namespace orvo {

// Looks a message key up; must return the default when nothing is known for
// the key, and must not throw for a key without a translation.
using LocalizeFunction = String (*)(const String& key, const String& defaultText);

namespace detail {
inline std::atomic<LocalizeFunction> localizeFunction{nullptr};
} // namespace detail

// Installs the lookup (null restores the English defaults); returns the one
// installed before. Safe from any thread.
inline LocalizeFunction setLocalizeFunction(LocalizeFunction function) noexcept
{
    return detail::localizeFunction.exchange(function, std::memory_order_acq_rel);
}

// The text of the current language for the key, or the default. Placeholders
// in the result are replaced by the caller, after the lookup.
inline String localizeText(const String& key, const String& defaultText)
{
    LocalizeFunction function = detail::localizeFunction.load(std::memory_order_acquire);
    return function ? function(key, defaultText) : defaultText;
}

} // namespace orvo
