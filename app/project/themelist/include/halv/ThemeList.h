#pragma once

// The themes of one category as preview pictures with their names: 0 every
// theme, 1 the themes with logos, 2 those with subtitle decorations. The
// previews follow the aspect ratio setting and are drawn once per fill.
// wxGTK has no virtual icon mode, so the rows are real items of an icon
// list; OnGetItemText and OnGetItemImage still answer for every row. GUI
// thread.

#include "halv/Theme.h"
#include "orvo/SmartPointers.h"

#include <wx/listctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxHyperlinkCtrl;
class wxImageList;

namespace graphics {
class CGraphicContainer;
}

namespace halv {

class CThemeManager;

class CThemeList : public wxListView {
public:
    // The picture area of "theme_thumb_background.png".
    static constexpr int kPictureX = 10;
    static constexpr int kPictureY = 10;
    static constexpr int kPictureWidth = 130;
    static constexpr int kPictureHeight = 66;

    // Over the application's theme manager.
    CThemeList(wxWindow* parent, wxWindowID id);
    CThemeList(wxWindow* parent, wxWindowID id, const orvo::P<CThemeManager>& manager);
    ~CThemeList() override;

    // Lists the themes of the category with their previews; every earlier
    // row goes. A theme is on a category page when its 4:3 document holds
    // an element with the category's tag.
    void fill(std::int32_t category);
    std::int32_t getCategory() const { return m_category; }
    std::size_t getListedCount() const { return m_themes.size(); }
    // The row must be below getListedCount().
    orvo::P<theme::CTheme> getTheme(long row) const;
    // The first selected row, -1 for none.
    long getFirstSelectedRow() const { return GetFirstSelected(); }

    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

    // A new preview of the document's content box over the background
    // bitmap, sized for the plug-in's display aspect; opaque.
    static std::unique_ptr<wxBitmap> drawThemeBitmap(graphics::CGraphicContainer& document);
    static std::unique_ptr<wxBitmap> drawThemeBitmap(graphics::CGraphicContainer& document,
                                                     double displayAspect);
    // Where the preview of that display aspect lies on the background.
    static wxRect getPreviewRect(double displayAspect);

private:
    orvo::P<CThemeManager> m_manager;
    std::unique_ptr<wxImageList> m_images;
    std::vector<orvo::P<theme::CTheme>> m_themes;
    std::int32_t m_category = 0;
};

// The theme panel's download link (id 6473), made only when the application
// shows one (null otherwise). A click asks the application to open its
// "morethemes" link; the control itself never starts a browser.
wxHyperlinkCtrl* createThemesLink(wxWindow* parent, const wxString& label);

} // namespace halv
