#pragma once

// The acquire dialog's list of recent pictures, newest first: row i reads
// "Image <count - i>" and shows thumbnail count - i - 1. The row count is
// taken from the manager once, at creation. GUI thread only.

#include "graphics/components/IconListView.h"

namespace graphics::components {

class CRecentImagesList : public CIconListView {
public:
    static constexpr int kId = 1001;

    CRecentImagesList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    ~CRecentImagesList() override;

    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

    // The manager's index of the picture that row `item` shows.
    int imageIndexOfRow(long item) const;
};

} // namespace graphics::components
