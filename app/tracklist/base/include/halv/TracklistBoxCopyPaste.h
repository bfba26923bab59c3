#pragma once

// The track list box's private copy buffer: pasting hands the copied item's
// settings to a target of a kind that takes them. GUI thread only.

#include "halv/DynamicRowListBoxRowItem.h"

namespace halv {

class CTracklistBoxCopyPaste : public orvo::CObject {
public:
    CTracklistBoxCopyPaste() = default;

    // Remembers the item (held); null forgets.
    void copyItem(CDynamicRowListBoxRowItem* item);
    // False with nothing remembered; else whether the target accepts it.
    bool canPasteOnto(CDynamicRowListBoxRowItem* target) const;
    // The target's assign with the remembered item; throws as assign does
    // for kinds that take nothing. Nothing with nothing remembered.
    void pasteOnto(CDynamicRowListBoxRowItem* target);

    const orvo::P<CDynamicRowListBoxRowItem>& getItem() const { return m_item; }

private:
    orvo::P<CDynamicRowListBoxRowItem> m_item;
};

} // namespace halv
