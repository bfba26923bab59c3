#pragma once

// Typed listener lists over a frail array, and the one notification pattern
// their owners follow: listeners are called from the most recently added to
// the first, each held by a temporary reference during its call.

#include "orvo/FrailArray.h"

#include <cstdint>

namespace orvo {

template <class I> class TFrailArray : public CFrailArrayTemplateBase {
public:
    // The list keeps the listener alive until it is removed.
    void addStrong(I* listener) { addEntry(static_cast<IBase*>(listener), true); }
    // The list does not keep the listener alive: it must be removed before
    // it is destroyed.
    void addWeak(I* listener) { addEntry(static_cast<IBase*>(listener), false); }
    // Removes the first entry of the listener, strong or frail; false when
    // it is not in the list.
    bool removeListener(I* listener) { return removeEntry(static_cast<IBase*>(listener)); }
    // The entry's object as an I, with a reference the caller holds while it
    // uses it; null when the object does not implement I.
    PFrail<I> get(std::int32_t index) const { return PFrail<I>(dynamicCast<I>(entryAt(index)), true); }
};

// Calls `call(listener)` for every listener, last added first. Listeners
// added during the notification are not called by it. Entries that listeners
// remove during the notification are never read past the list's end: an
// index at or beyond the current count is skipped.
template <class I, class Call> void notifyListeners(const TFrailArray<I>& listeners, Call&& call)
{
    for (std::int32_t n = listeners.getCount() - 1; n >= 0; --n) {
        if (n >= listeners.getCount()) {
            continue;
        }
        PFrail<I> listener = listeners.get(n);
        if (listener) {
            call(listener.get());
        }
    }
}

} // namespace orvo
