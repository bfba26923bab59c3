#include "halv/SubtitlePosition.h"

#include <algorithm>

namespace halv {

namespace {

// Where the time lies in the item, as a fraction of its duration; 0 for an
// item too short to divide by.
double fractionIn(const CDynamicRowListBoxRowItem& item, double time)
{
    const double duration = item.getDuration();
    if (duration < kTimeTolerance) {
        return 0;
    }
    return (time - item.getStart()) / duration;
}

} // namespace

CSubtitlePosition::CSubtitlePosition(double limit, CDynamicRowListBoxRowItem* subtitle,
                                     CDynamicRowListBoxRowItem* startItem, CDynamicRowListBoxRowItem* endItem)
    : m_subtitle(subtitle), m_startItem(startItem),
      m_startFraction(fractionIn(*startItem, subtitle->getStart())), m_endItem(endItem),
      m_endFraction(fractionIn(*endItem, subtitle->getEnd())), m_length(subtitle->getDuration()),
      m_limit(limit)
{
}

void CSubtitlePosition::apply(bool keepLength)
{
    const double start = m_startItem->getStart() + m_startFraction * m_startItem->getDuration();
    m_subtitle->setStart(start);
    if (keepLength) {
        m_subtitle->setEnd(std::min(start + m_length, m_limit));
    } else {
        m_subtitle->setEnd(m_endItem->getStart() + m_endFraction * m_endItem->getDuration());
    }
}

} // namespace halv
