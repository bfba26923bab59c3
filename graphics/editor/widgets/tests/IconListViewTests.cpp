// The icon list builds its rows from the callbacks, again after each change.

#include "graphics/components/IconListView.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include <vector>

namespace {

// Supplies rows from a plain vector. at() throws for a row outside it, so names has to be changed
// before setRowCount or refreshRows has the rows read again.
class Names : public graphics::components::CIconListView {
public:
    explicit Names(wxWindow* parent)
        : CIconListView(parent, wxID_ANY, wxLC_ICON | wxLC_ALIGN_TOP | wxLC_VIRTUAL)
    {
    }
    std::vector<wxString> names;

protected:
    wxString OnGetItemText(long row, long) const override { return names.at(row); }
    int OnGetItemImage(long row) const override { return int(row); }
};

TEST(IconListView, RowsFollowTheCallbacks)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons", wxDefaultPosition, wxSize(400, 300));
    auto* list = new Names(frame);
    // The constructor is given wxLC_VIRTUAL, yet the control does not keep the flag.
    EXPECT_FALSE(list->HasFlag(wxLC_VIRTUAL));
    EXPECT_TRUE(list->InReportView() == false);
    auto* images = new wxImageList(16, 16, true);
    for (int i = 0; i < 3; ++i)
        images->Add(wxBitmap(16, 16));
    // Assigning hands the image list to the control, which deletes it; the test must not.
    list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
    frame->Show();

    list->names = {"a", "b", "c"};
    list->setRowCount(3);
    ASSERT_EQ(list->getRowCount(), 3);
    EXPECT_EQ(list->GetItemText(1), "b");
    wxListItem item;
    item.SetId(2);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(list->GetItem(item));
    EXPECT_EQ(item.GetImage(), 2);

    // A removed row: the selection stays on its index, the texts move.
    list->Select(1);
    // Erasing "b" leaves "a" and "c", so row 1, still selected, now reads "c".
    list->names.erase(list->names.begin() + 1);
    list->setRowCount(2);
    EXPECT_EQ(list->GetItemText(1), "c");
    EXPECT_EQ(list->GetFirstSelected(), 1);
    list->names[0] = "renamed";
    // The count has not changed, so refreshRows is what makes the list take the new text.
    list->refreshRows();
    EXPECT_EQ(list->GetItemText(0), "renamed");
    list->names.clear();
    list->setRowCount(0);
    EXPECT_EQ(list->GetFirstSelected(), -1);
    testsupport::letToolkitWork(2);
    frame->Destroy();
}

} // namespace
