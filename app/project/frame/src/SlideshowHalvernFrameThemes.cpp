// The theme panel's lists, applying a theme and the download link.

#include "halv/SlideshowHalvernFrame.h"

#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/ThemeList.h"
#include "halv/ThemeOperationStack.h"

#include "graphics/components/Editor.h"

#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace halv {

using projectdialogs::localized;

// Builds the theme lists, one for each page of the theme notebook, and passes the theme a user
// activates on to the free function that applies it. The lists made here are kept in m_themeLists
// in page order, and the page index doubles as the list's category. A later refill walks that
// vector, so it finds nothing to do until the lists have been created.
void CSlideshowHalvernFrame::createThemeLists()
{
    const orvo::P<CSkinManager> skin = getSkinManager();
    for (std::size_t category = 0; category < m_themeNotebook->GetPageCount(); ++category) {
        wxWindow* page = m_themeNotebook->GetPage(category);
        auto* list = new CThemeList(page, kThemeListId);
        list->fill(std::int32_t(category));
        list->SetForegroundColour(skin->getColour(kSkinThemeListText));
        list->SetBackgroundColour(skin->getColour(kSkinThemeListBackground));
        // The frame lays the pages out once it has its size; laid out now, in
        // the page's first 20 x 20, the list could not hold its scroll bars.
        page->GetSizer()->Add(list, 1, wxEXPAND, 0);
        m_themeLists.push_back(list);
    }
    wxWindow* themePanel = m_themeNotebook->GetParent();
    if (wxHyperlinkCtrl* link = createThemesLink(
            themePanel, localized("CVantelPreviewDlg.MoreThemes", "Download More Themes..."))) {
        // createThemesLink may give null, and then the panel stays without a link.
        themePanel->GetSizer()->Add(link, 0, wxLEFT | wxBOTTOM, 5);
    }
}

void CSlideshowHalvernFrame::refillThemeLists()
{
    for (CThemeList* list : m_themeLists) {
        // The list still knows its category, so it is filled again in place and its page keeps the
        // same window.
        list->fill(list->getCategory());
    }
}

void CSlideshowHalvernFrame::applyTheme(CThemeList* list)
{
    if (!list || !m_trackList || !m_editorPanel) {
        return;
    }
    if (!m_trackList->hasItems()) {
        wxString caption;
        wxString text;
        getNoThemeTexts(caption, text);
        wxMessageBox(text, caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    graphics::components::CEditor* editor = m_editorPanel->getEditor();
    if (!editor) {
        return;
    }
    // The halv:: prefix is needed, as the member function of the same name hides the free one.
    halv::applyTheme(this, *m_trackList, *list, *editor, m_app->getAspectRatio());
}

void CSlideshowHalvernFrame::onThemeActivated(wxListEvent& event)
{
    // An event from another kind of window casts to null, which applyTheme answers by returning.
    applyTheme(dynamic_cast<CThemeList*>(event.GetEventObject()));
}

void CSlideshowHalvernFrame::onThemesLink(wxHyperlinkEvent&)
{
    m_app->openThemesLink("morethemes");
}

} // namespace halv
