/*
 * Collects touch events up to m_historyLimit and thins them from the middle, which keeps the first
 * and the latest from a limit of two up.
 */
#include "orvo/gui/CGestureRecognizer.h"

#include <algorithm>

namespace orvo::gui {

void CGestureRecognizer::update(ITouchEvent* event)
{
    m_history.push_back(P<ITouchEvent>(event));
    // With a limit of 4, a fifth event removes index 2. A negative limit counts as zero and leaves
    // nothing.
    while (m_history.size() > static_cast<std::size_t>(std::max<std::int32_t>(m_historyLimit, 0))) {
        m_history.erase(m_history.begin() + static_cast<std::ptrdiff_t>(m_history.size() / 2));
    }
}

} // namespace orvo::gui
