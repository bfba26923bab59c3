/*
 * Fills an icon-mode list the way a virtual one is filled: a new count or a refresh deletes the
 * items and inserts them again from the text and image callbacks.
 */
#include "graphics/components/IconListView.h"

namespace graphics::components {

CIconListView::CIconListView(wxWindow* parent, wxWindowID id, long style)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize,
                 (style & ~(wxLC_VIRTUAL | wxLC_REPORT | wxLC_LIST | wxLC_SMALL_ICON)) | wxLC_ICON)
{
}

void CIconListView::setRowCount(long count)
{
    // Deleting the items loses the selection, so the first selected index is put back if it still
    // exists.
    const long selected = GetFirstSelected();
    Freeze();
    DeleteAllItems();
    for (long row = 0; row < count; ++row)
        InsertItem(row, OnGetItemText(row, 0), OnGetItemImage(row));
    if (selected >= 0 && selected < count)
        Select(selected);
    Thaw();
}

void CIconListView::refreshRows()
{
    setRowCount(GetItemCount());
}

} // namespace graphics::components
