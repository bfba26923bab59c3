/*
 * Shows the recent images as a virtual icon list that stores no items: the control asks for a
 * row's text and picture when it needs them, and both come from one reversed index into the shared
 * manager.
 */
#include "graphics/components/RecentImagesList.h"

#include "graphics/components/RecentImagesManager.h"
#include "wxutil/StringLocalizer.h"

namespace graphics::components {

CRecentImagesList::CRecentImagesList(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize& size)
    : CIconListView(parent, id, wxLC_ICON | wxLC_ALIGN_TOP | wxLC_VIRTUAL | wxVSCROLL)
{
    SetSize(wxRect(position, size));
    SetInitialSize(size);
    const auto& manager = CRecentImagesManager::getInstance();
    SetImageList(manager->getImageList(), wxIMAGE_LIST_NORMAL);
    setRowCount(manager->getCount());
}

CRecentImagesList::~CRecentImagesList() = default;

int CRecentImagesList::imageIndexOfRow(long item) const
{
    // Rows run backwards: with 5 images, row 0 gives index 4 and row 4 gives 0. The count is read
    // anew on each call.
    return CRecentImagesManager::getInstance()->getCount() - static_cast<int>(item) - 1;
}

wxString CRecentImagesList::OnGetItemText(long item, long) const
{
    wxString text =
        wxutil::localizeToWxString("graphics.components.CRecentImagesList.Image", "Image %IMAGENR%");
    // Numbers count from 1, so index 4 shows as 5.
    text.Replace("%IMAGENR%", wxString::Format("%d", imageIndexOfRow(item) + 1));
    return text;
}

int CRecentImagesList::OnGetItemImage(long item) const
{
    return imageIndexOfRow(item);
}

} // namespace graphics::components
