#pragma once

// Keeps a subtitle item anchored to the items under it: remembers where its
// start and end lie as fractions of the start and end items, and puts it
// back there after those items moved or changed length.

#include "halv/DynamicRowListBoxRowItem.h"

namespace halv {

class CSubtitlePosition : public orvo::CObject {
public:
    // An anchor item shorter than the time tolerance gives the fraction 0.
    CSubtitlePosition(double limit, CDynamicRowListBoxRowItem* subtitle, CDynamicRowListBoxRowItem* startItem,
                      CDynamicRowListBoxRowItem* endItem);

    // The start follows the start item; with keepLength the end is the new
    // start plus the remembered length, capped at the limit, else it follows
    // the end item.
    void apply(bool keepLength);

    double getStartFraction() const { return m_startFraction; }
    double getEndFraction() const { return m_endFraction; }
    double getLength() const { return m_length; }

private:
    orvo::P<CDynamicRowListBoxRowItem> m_subtitle;
    orvo::P<CDynamicRowListBoxRowItem> m_startItem;
    double m_startFraction;
    orvo::P<CDynamicRowListBoxRowItem> m_endItem;
    double m_endFraction;
    double m_length;
    double m_limit;
};

} // namespace halv
