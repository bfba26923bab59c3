#include "halv/CreditsWizardEditModulesList.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicImage.h"
#include "halv/HalvernApp.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <algorithm>

namespace halv {

namespace {

constexpr int kThumbnailWidth = 128;
constexpr int kRenderWidth = 512;

int thumbnailHeight()
{
    return std::max(3, int(kThumbnailWidth / creditsPageAspect()));
}

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

// The whole page (100 x 100 / aspect) at `width` x `height`, scaled in high
// quality; transparent where nothing drew.
wxImage renderPage(graphics::CGraphicContainer* page, int width, int height)
{
    const double aspect = creditsPageAspect();
    const wxImage drawn = graphics::renderToImage(
        kRenderWidth, int(kRenderWidth / aspect), graphics::CDoubleRect(0, 0, 100, 100 / aspect), page,
        nullptr, true, graphics::CDoublePoint(0, 0), graphics::CPaintContext::kUnitModeCredits);
    return drawn.IsOk() ? drawn.Scale(width, height, wxIMAGE_QUALITY_HIGH) : wxImage();
}

// The picture drawn at `at` over the grey-to-white gradient, fully opaque.
wxBitmap overGradient(const wxImage& picture, const wxPoint& at)
{
    wxBitmap thumbnail(kThumbnailWidth, thumbnailHeight(), 24);
    {
        wxMemoryDC dc(thumbnail);
        dc.GradientFillLinear(wxRect(0, 0, thumbnail.GetWidth(), thumbnail.GetHeight()),
                              wxColour(200, 200, 200), *wxWHITE, wxNORTH);
        if (picture.IsOk()) {
            dc.DrawBitmap(wxBitmap(picture), at, true);
        }
    }
    return thumbnail;
}

// What stands for a picture the user has still to choose.
wxBitmap placeholderBitmap()
{
    wxBitmap bitmap(100, 100, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBrush(wxBrush(wxColour(190, 190, 190)));
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_DOT));
    dc.DrawRectangle(0, 0, 100, 100);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

double creditsPageAspect()
{
    const double aspect = getApp()->getAspectRatioValue();
    return aspect > 0 ? aspect : 16.0 / 9.0;
}

CCreditsWizardEditModulesList::CCreditsWizardEditModulesList(wxWindow* parent, wxWindowID id,
                                                             std::int32_t type)
    : CIconListView(parent, id, wxLC_ICON | wxLC_ALIGN_TOP | wxLC_VIRTUAL | wxVSCROLL),
      m_images(new wxImageList(kThumbnailWidth, thumbnailHeight(), true, 1)),
      m_parser(CCreditsWizardEditModulesListParser::create(
          wxFileName(getApp()->getSkinFolder().GetPath(), "creditsmodules.xml"), type))
{
    // The gradient alone until the previews are drawn: the items keep their
    // size.
    const wxBitmap blank = overGradient(wxImage(), wxPoint(1, 1));
    for (std::int32_t index = 0; index < m_parser->getModuleCount(); ++index) {
        m_images->Add(blank);
    }
    AssignImageList(m_images, wxIMAGE_LIST_NORMAL);
    // Icon mode has no columns ("Modules" would be the report view's title).
    setRowCount(m_parser->getModuleCount());
}

CCreditsWizardEditModulesList::~CCreditsWizardEditModulesList() = default;

void CCreditsWizardEditModulesList::drawPreviews()
{
    if (m_previewsDrawn) {
        return;
    }
    m_previewsDrawn = true;
    const wxBitmap placeholder = placeholderBitmap();
    const int height = thumbnailHeight();
    for (std::int32_t index = 0; index < m_parser->getModuleCount(); ++index) {
        const orvo::P<graphics::CGraphicContainer> copy = m_parser->getDocument(index)->clone();
        for (std::int32_t element = 0; element < copy->getElementCount(); ++element) {
            if (auto* image = dynamic_cast<graphics::CGraphicImage*>(copy->getElement(element).get())) {
                image->setBitmap(placeholder);
            }
        }
        m_images->Replace(
            index, overGradient(renderPage(copy.get(), kThumbnailWidth - 2, height - 2), wxPoint(1, 1)));
    }
    Refresh();
}

orvo::P<graphics::CGraphicDocument> CCreditsWizardEditModulesList::getModuleDocument(std::int32_t index) const
{
    return m_parser->getDocument(index);
}

wxString CCreditsWizardEditModulesList::OnGetItemText(long item, long) const
{
    return item >= 0 && item < m_parser->getModuleCount() ? m_parser->getModuleName(std::int32_t(item))
                                                          : wxString();
}

int CCreditsWizardEditModulesList::OnGetItemImage(long item) const
{
    return int(item);
}

CCreditsWizardEditPagesList::CCreditsWizardEditPagesList(wxWindow* parent, wxWindowID id)
    : CIconListView(parent, id, wxLC_ICON | wxLC_ALIGN_TOP | wxLC_VIRTUAL | wxHSCROLL),
      m_images(new wxImageList(kThumbnailWidth, thumbnailHeight(), true, 1))
{
    SetBackgroundColour(GetDefaultAttributes().colBg);
    AssignImageList(m_images, wxIMAGE_LIST_NORMAL);
    // Icon mode has no columns ("Pages" would be the report view's title).
    setRowCount(0);
}

CCreditsWizardEditPagesList::~CCreditsWizardEditPagesList() = default;

wxBitmap CCreditsWizardEditPagesList::makeThumbnail(graphics::CGraphicContainer* page)
{
    return overGradient(renderPage(page, kThumbnailWidth, thumbnailHeight()), wxPoint(0, 0));
}

void CCreditsWizardEditPagesList::addPage(const orvo::P<graphics::CGraphicDocument>& page)
{
    m_pages.push_back(page);
    m_modified.push_back(false);
    m_images->Add(makeThumbnail(page.get()));
    setRowCount(getPageCount());
    Refresh();
}

void CCreditsWizardEditPagesList::deleteSelectedPage()
{
    const long selected = GetFirstSelected();
    if (selected < 0 || selected >= getPageCount()) {
        return;
    }
    m_pages.erase(m_pages.begin() + selected);
    m_modified.erase(m_modified.begin() + selected);
    m_images->Remove(int(selected));
    setRowCount(getPageCount());
    Refresh();
}

void CCreditsWizardEditPagesList::clear()
{
    m_pages.clear();
    m_modified.clear();
    m_images->RemoveAll();
    setRowCount(0);
    Refresh();
}

void CCreditsWizardEditPagesList::updatePage(const graphics::CGraphicDocument* page)
{
    const auto found =
        std::find_if(m_pages.begin(), m_pages.end(),
                     [page](const orvo::P<graphics::CGraphicDocument>& own) { return own.get() == page; });
    if (found == m_pages.end()) {
        return;
    }
    m_images->Replace(int(found - m_pages.begin()), makeThumbnail(found->get()));
    refreshRows();
    Refresh();
}

orvo::P<graphics::CGraphicDocument> CCreditsWizardEditPagesList::getPage(std::int32_t index) const
{
    return m_pages.at(std::size_t(index));
}

wxString CCreditsWizardEditPagesList::OnGetItemText(long item, long) const
{
    wxString name = localized("halv.CCreditsWizardEditPagesList.pagename", "Page %NUMBER%");
    name.Replace("%NUMBER%", wxString::Format("%d", int(item + 1)));
    return name;
}

int CCreditsWizardEditPagesList::OnGetItemImage(long item) const
{
    return int(item);
}

} // namespace halv
