/*
 * Passes the row, start and end on to the base item.
 */
#include "halv/TrackListBoxItem.h"

namespace halv {

CTrackListBoxCommonItem::CTrackListBoxCommonItem(IDynamicRowListBoxRow* row, double start, double end)
    : CDynamicRowListBoxRowItem(row, start, end)
{
}

} // namespace halv
