#include "halv/CreditsWizardEditModulesList.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/TransformMatrix.h"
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
// Pages are drawn at twice the thumbnail's size and scaled down in high
// quality: small text keeps its spacing, which a drawing at the thumbnail's
// own size loses.
constexpr int kOversampling = 2;

int thumbnailHeight()
{
    return std::max(3, int(kThumbnailWidth / creditsPageAspect()));
}

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

// The list's grey-to-white gradient, white at the top.
wxBitmap gradientBitmap(int width, int height)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.GradientFillLinear(wxRect(0, 0, width, height), wxColour(200, 200, 200), *wxWHITE, wxNORTH);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Half the size, each pixel the mean of a 2 x 2 block: a high-quality scale.
wxImage halved(const wxImage& image)
{
    const int width = image.GetWidth() / 2;
    const int height = image.GetHeight() / 2;
    wxImage half(width, height, false);
    const std::size_t row = std::size_t(image.GetWidth()) * 3;
    unsigned char* out = half.GetData();
    for (int y = 0; y < height; ++y) {
        const unsigned char* top = image.GetData() + 2 * std::size_t(y) * row;
        const unsigned char* bottom = top + row;
        for (int x = 0; x < width; ++x, top += 6, bottom += 6) {
            for (int c = 0; c < 3; ++c) {
                *out++ = (unsigned char)((top[c] + top[c + 3] + bottom[c] + bottom[c + 3] + 2) / 4);
            }
        }
    }
    return half;
}

// A thumbnail, fully opaque: the whole page (100 x 100 / aspect) fitted into
// `area` and centred there, drawn straight over the gradient, which alone
// shows outside the area. Without a page, the gradient alone.
wxBitmap thumbnailOf(graphics::CGraphicContainer* page, const wxRect& area)
{
    const int height = thumbnailHeight();
    if (!page) {
        return gradientBitmap(kThumbnailWidth, height);
    }
    const int k = kOversampling;
    wxBitmap gradient = gradientBitmap(k * kThumbnailWidth, k * height);
    wxBitmap canvas = gradient.GetSubBitmap(wxRect(0, 0, gradient.GetWidth(), gradient.GetHeight()));
    const wxRect target(k * area.x, k * area.y, k * area.width, k * area.height);
    {
        // Fitted as the document renders fit: into the area less two pixels.
        const double aspect = creditsPageAspect();
        const graphics::CDoubleRect pageArea(0, 0, 100, 100 / aspect);
        const double scale =
            std::min((target.width - 2) / pageArea.width, (target.height - 2) / pageArea.height);
        const graphics::CDoubleRect content = page->getContentBox();
        graphics::CMatrixStack stack;
        stack.push(graphics::CTransformMatrix::translation(target.x, target.y));
        stack.push(graphics::CTransformMatrix::translation(target.width / 2.0 - scale * content.width / 2,
                                                           target.height / 2.0 - scale * content.height / 2));
        stack.push(graphics::CTransformMatrix::scaling(scale, scale));
        stack.push(graphics::CTransformMatrix::translation(-pageArea.x, -pageArea.y));

        graphics::CMemoryEffectDC dc(canvas);
        graphics::CPaintContext context(&dc, nullptr);
        context.targetRect = graphics::CDoubleRect(0, 0, canvas.GetWidth(), canvas.GetHeight());
        context.visibleRect = context.targetRect;
        context.unitMode = graphics::CPaintContext::kUnitModeCredits;
        context.matrix = stack.getMatrix();
        page->paint(context);
        // What drew beyond the area gives way to the gradient again.
        wxMemoryDC source(gradient);
        wxMemoryDC& out = dc.getWrappedDC();
        const int right = target.GetRight() + 1;
        const int bottom = target.GetBottom() + 1;
        out.Blit(0, 0, canvas.GetWidth(), target.y, &source, 0, 0);
        out.Blit(0, bottom, canvas.GetWidth(), canvas.GetHeight() - bottom, &source, 0, bottom);
        out.Blit(0, target.y, target.x, target.height, &source, 0, target.y);
        out.Blit(right, target.y, canvas.GetWidth() - right, target.height, &source, right, target.y);
        source.SelectObject(wxNullBitmap);
        out.SelectObject(wxNullBitmap);
    }
    static_assert(kOversampling == 2, "the scale down halves");
    return wxBitmap(halved(canvas.ConvertToImage()), 24);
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
    const wxBitmap blank = thumbnailOf(nullptr, wxRect());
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
    const wxRect area(1, 1, kThumbnailWidth - 2, thumbnailHeight() - 2);
    for (std::int32_t index = 0; index < m_parser->getModuleCount(); ++index) {
        const orvo::P<graphics::CGraphicContainer> copy = m_parser->getDocument(index)->clone();
        for (std::int32_t element = 0; element < copy->getElementCount(); ++element) {
            if (auto* image = dynamic_cast<graphics::CGraphicImage*>(copy->getElement(element).get())) {
                image->setBitmap(placeholder);
            }
        }
        m_images->Replace(index, thumbnailOf(copy.get(), area));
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
    return thumbnailOf(page, wxRect(0, 0, kThumbnailWidth, thumbnailHeight()));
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
