/*
 * Keeps a reference to one item; canPasteOnto() lets the target judge it, and pasteOnto() has the
 * target assign from it.
 */
#include "halv/TracklistBoxCopyPaste.h"

namespace halv {

void CTracklistBoxCopyPaste::copyItem(CDynamicRowListBoxRowItem* item)
{
    m_item = item;
}

bool CTracklistBoxCopyPaste::canPasteOnto(CDynamicRowListBoxRowItem* target) const
{
    return m_item && target && target->acceptsItem(m_item.get());
}

void CTracklistBoxCopyPaste::pasteOnto(CDynamicRowListBoxRowItem* target)
{
    if (m_item && target) {
        target->assign(m_item.get());
    }
}

} // namespace halv
