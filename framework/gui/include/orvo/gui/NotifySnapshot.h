#pragma once

// The walk of every listener list of the toolkit: over a snapshot of counted
// entries, last added first. A listener removed during the walk is not called
// afterwards, one added is not called in that walk, and none is called after
// it was freed.

#include "orvo/ListenerList.h"
#include "orvo/Mutex.h"
#include "orvo/MutexLock.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvo::gui {

// As notifySnapshot, for a list guarded by `lock` (null: none): the list is
// read under the lock, and no listener is called while it is held.
template <class I, class Call>
void notifySnapshotLocked(const TFrailArray<I>& list, IMutex* lock, Call&& call)
{
    std::vector<P<I>> snapshot;
    {
        std::optional<CMutexLock> hold;
        if (lock) {
            hold.emplace(lock);
        }
        snapshot.reserve(static_cast<std::size_t>(list.getCount()));
        for (std::int32_t i = 0; i < list.getCount(); ++i) {
            snapshot.push_back(P<I>(list.get(i).get()));
        }
    }
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!*it) {
            continue;
        }
        bool present = false;
        {
            std::optional<CMutexLock> hold;
            if (lock) {
                hold.emplace(lock);
            }
            for (std::int32_t i = 0; i < list.getCount() && !present; ++i) {
                present = list.get(i).get() == it->get();
            }
        }
        if (present) {
            call(it->get());
        }
    }
}

template <class I, class Call> void notifySnapshot(const TFrailArray<I>& list, Call&& call)
{
    notifySnapshotLocked(list, nullptr, std::forward<Call>(call));
}

} // namespace orvo::gui
