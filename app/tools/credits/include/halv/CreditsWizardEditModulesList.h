#pragma once

// The credits modules of one type as large previews with their names (the
// scrolling page's list 6490, the fading page's 6491), and the pages of
// fading credits as thumbnails (6492). Thumbnails are 128 pixels wide and
// 128 / aspect high. GUI thread.

#include "graphics/components/IconListView.h"
#include "halv/CreditsWizardEditModulesListParser.h"

#include <wx/bitmap.h>

#include <cstdint>
#include <vector>

class wxImageList;

namespace graphics {
class CGraphicContainer;
class CGraphicDocument;
} // namespace graphics

namespace halv {

// The show's aspect for credits pages (100 units wide, 100 / aspect high).
double creditsPageAspect();

class CCreditsWizardEditModulesList : public graphics::components::CIconListView {
public:
    enum { kScrollingId = 6490, kFadingId = 6491 };

    // Reads "creditsmodules.xml" of the skin folder for the type.
    CCreditsWizardEditModulesList(wxWindow* parent, wxWindowID id, std::int32_t type);
    ~CCreditsWizardEditModulesList() override;

    std::int32_t getModuleCount() const { return m_parser->getModuleCount(); }
    // Shared with the list: copy it before it is edited.
    orvo::P<graphics::CGraphicDocument> getModuleDocument(std::int32_t index) const;
    // The previews, drawn once: the list shows the bare gradient until then
    // (its page draws them before it is first shown).
    void drawPreviews();

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    wxImageList* m_images;
    orvo::P<CCreditsWizardEditModulesListParser> m_parser;
    bool m_previewsDrawn = false;
};

class CCreditsWizardEditPagesList : public graphics::components::CIconListView {
public:
    enum { kId = 6492 };

    CCreditsWizardEditPagesList(wxWindow* parent, wxWindowID id);
    ~CCreditsWizardEditPagesList() override;

    // Keeps the document itself, marked unmodified.
    void addPage(const orvo::P<graphics::CGraphicDocument>& page);
    // The first selected page; nothing without a selection.
    void deleteSelectedPage();
    void clear();
    // A new thumbnail for the page that is this very document.
    void updatePage(const graphics::CGraphicDocument* page);

    std::int32_t getPageCount() const { return std::int32_t(m_pages.size()); }
    // The index must lie below the count.
    orvo::P<graphics::CGraphicDocument> getPage(std::int32_t index) const;
    bool isPageModified(std::int32_t index) const { return m_modified.at(std::size_t(index)); }
    void setPageModified(std::int32_t index, bool modified) { m_modified.at(std::size_t(index)) = modified; }

    // The page rendered whole over the list's grey-to-white gradient.
    static wxBitmap makeThumbnail(graphics::CGraphicContainer* page);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    wxImageList* m_images;
    std::vector<orvo::P<graphics::CGraphicDocument>> m_pages;
    std::vector<bool> m_modified;
};

} // namespace halv
