#pragma once

// The history of a running touch sequence: every event of the sequence until
// the limit is reached, then the first and the most recent ones, thinned from
// the middle. It recognises nothing by itself; touch listeners read it.

#include "orvo/gui/Touch.h"

#include <cstdint>
#include <vector>

namespace orvo::gui {

class CGestureRecognizer : public CObject {
public:
    explicit CGestureRecognizer(std::int32_t historyLimit) : m_historyLimit(historyLimit) {}

    // Appends the event; beyond the limit the event at count / 2 goes.
    void update(ITouchEvent* event);
    bool isIdle() const { return m_history.empty(); }
    std::int32_t getHistoryLimit() const { return m_historyLimit; }
    std::int32_t getEventCount() const { return static_cast<std::int32_t>(m_history.size()); }
    // Oldest first; the index must be below the count.
    P<ITouchEvent> getEvent(std::int32_t index) const
    {
        return m_history.at(static_cast<std::size_t>(index));
    }

private:
    std::vector<P<ITouchEvent>> m_history;
    std::int32_t m_historyLimit;
};

} // namespace orvo::gui
