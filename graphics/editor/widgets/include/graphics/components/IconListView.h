#pragma once

// A list of large icons with captions whose rows come from the derived
// class's OnGetItemText and OnGetItemImage, as a virtual list's do. The GTK
// list control cannot show a virtual list in icon mode, so this one holds
// real items and builds them again from the two callbacks whenever the row
// count or a row changes. Selection and activation events are the list's
// own. GUI thread.

#include <wx/listctrl.h>

namespace graphics::components {

class CIconListView : public wxListView {
public:
    // `style` may carry wxLC_VIRTUAL and wxLC_REPORT; both are dropped for
    // wxLC_ICON.
    CIconListView(wxWindow* parent, wxWindowID id, long style = wxLC_ICON | wxLC_ALIGN_TOP);

    // The rows become `count` rows built from the callbacks; the first
    // selected row stays selected when it still exists.
    void setRowCount(long count);
    long getRowCount() const { return GetItemCount(); }
    // Builds every row again from the callbacks (after a change of a row).
    void refreshRows();
};

} // namespace graphics::components
