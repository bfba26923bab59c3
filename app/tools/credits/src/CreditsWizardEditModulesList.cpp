/*
 * Supplies two icon lists for composing credits, one of ready-made modules parsed from the skin's
 * XML file and one of the pages collected so far, and draws the thumbnails of both. The lists are
 * virtual: the control asks for text and image by row number, so row, image and document with the
 * same index must stay in step through each change. The module list starts with bare gradients and
 * gets its pictures from drawPreviews(), while the page list draws a thumbnail whenever a page is
 * added or updated. One thumbnail maker serves both, with heights taken from the application's
 * aspect ratio.
 */
#include "halv/CreditsWizardEditModulesList.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicImage.h"
#include "halv/HalvernApp.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <cairo.h>

#include <algorithm>
#include <vector>

namespace halv {

namespace {

constexpr int kThumbnailWidth = 128;
constexpr int kRenderWidth = 512;

// The result is cut to whole pixels: 128 / (16 / 9) gives 72, 128 / (4 / 3) gives 96. The minimum
// of 3 leaves at least one row for the picture in drawPreviews(), which takes off a pixel at the
// top and one at the bottom.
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

// The source's picture scaled into `area` of the target by the means of the
// areas each pixel covers (cairo's box filter for reductions), from surface
// to surface; the picture's edge pixels stand for what lies beyond it. False
// where the DCs do not draw with cairo.
bool drawScaledThroughCairo(wxMemoryDC& source, wxMemoryDC& target, const wxRect& area)
{
    wxGraphicsContext* from = source.GetGraphicsContext();
    wxGraphicsContext* to = target.GetGraphicsContext();
    auto* in = from ? static_cast<cairo_t*>(from->GetNativeContext()) : nullptr;
    auto* out = to ? static_cast<cairo_t*>(to->GetNativeContext()) : nullptr;
    const wxSize size = source.GetSize();
    // An empty source is refused here too, because the scale factors below divide by its size.
    if (!in || !out || size.x < 1 || size.y < 1) {
        return false;
    }
    cairo_surface_t* picture = cairo_get_target(in);
    // Drawing still pending on the source must reach its surface before that surface is read as a
    // pattern.
    cairo_surface_flush(picture);
    cairo_save(out);
    cairo_rectangle(out, area.x, area.y, area.width, area.height);
    cairo_clip(out);
    // Translating before scaling puts the source's pixel (0, 0) on the area's corner with the
    // offset itself unscaled. A 512 x 288 canvas drawn into 126 x 70 at (1, 1) is scaled by about
    // 0.246 and 0.243.
    cairo_translate(out, area.x, area.y);
    cairo_scale(out, double(area.width) / size.x, double(area.height) / size.y);
    cairo_set_source_surface(out, picture, 0, 0);
    // Filter and extend mode belong to the pattern that cairo_set_source_surface() has just
    // installed, so they can only be set after it.
    cairo_pattern_set_filter(cairo_get_source(out), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(out), CAIRO_EXTEND_PAD);
    cairo_paint(out);
    cairo_restore(out);
    return true;
}

// Thumbnails, fully opaque: the whole page (100 x 100 / aspect) rendered
// 512 wide straight over the gradient, so antialiased edges blend with it,
// then scaled in high quality (area means) into its area of a thumbnail
// filled with the gradient. One large canvas and gradient serve all the
// thumbnails made here.
class CThumbnailMaker {
public:
    CThumbnailMaker()
        : m_aspect(creditsPageAspect()),
          m_gradient(gradientBitmap(kRenderWidth, std::max(1, int(kRenderWidth / m_aspect)))),
          m_canvas(m_gradient.GetWidth(), m_gradient.GetHeight(), 24)
    {
    }

    // Without a page, the gradient alone.
    wxBitmap thumbnailOf(graphics::CGraphicContainer* page, const wxRect& area)
    {
        wxBitmap thumbnail = gradientBitmap(kThumbnailWidth, thumbnailHeight());
        if (!page) {
            return thumbnail;
        }
        {
            wxMemoryDC dc(m_canvas);
            // The canvas still holds the page drawn before, so the gradient has to cover all of it
            // first. The DC then lets go of the bitmap, which renderOnto() draws on next.
            dc.DrawBitmap(m_gradient, 0, 0, false);
            dc.SelectObject(wxNullBitmap);
        }
        // The page is 100 units wide whatever its shape, and at 16:9 it is 56.25 high. If
        // rendering fails, the thumbnail stays the bare gradient.
        if (graphics::renderOnto(m_canvas, graphics::CDoubleRect(0, 0, 100, 100 / m_aspect), page, true,
                                 graphics::CDoublePoint(0, 0), graphics::CPaintContext::kUnitModeCredits)) {
            wxMemoryDC source(m_canvas);
            wxMemoryDC dc(thumbnail);
            if (!drawScaledThroughCairo(source, dc, area)) {
                // Without cairo the scaling goes through wxImage. The canvas is released from its
                // DC before it is converted.
                source.SelectObject(wxNullBitmap);
                dc.DrawBitmap(
                    wxBitmap(m_canvas.ConvertToImage().Scale(area.width, area.height, wxIMAGE_QUALITY_HIGH),
                             24),
                    area.GetTopLeft());
            }
            dc.SelectObject(wxNullBitmap);
        }
        return thumbnail;
    }

private:
    // The order of these fields matters: the gradient's size is computed from the aspect, and the
    // canvas takes its size from the gradient. At 16:9 both bitmaps are 512 x 288.
    double m_aspect;
    wxBitmap m_gradient;
    wxBitmap m_canvas;
};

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

// Looks at the document's direct elements only. The pointers own nothing and are good only while
// the document keeps its elements.
std::vector<graphics::CGraphicImage*> picturesOf(graphics::CGraphicContainer* document)
{
    std::vector<graphics::CGraphicImage*> pictures;
    for (std::int32_t element = 0; element < document->getElementCount(); ++element) {
        if (auto* picture = dynamic_cast<graphics::CGraphicImage*>(document->getElement(element).get())) {
            pictures.push_back(picture);
        }
    }
    return pictures;
}

} // namespace

// A ratio of zero or below is replaced by 16:9, so callers can divide by the result.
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
    const wxBitmap blank = gradientBitmap(kThumbnailWidth, thumbnailHeight());
    // Each module needs its image now, because drawPreviews() replaces images by index and adds
    // none.
    for (std::int32_t index = 0; index < m_parser->getModuleCount(); ++index) {
        m_images->Add(blank);
    }
    // The control takes ownership of the image list and deletes it; m_images stays a plain pointer
    // for later changes.
    AssignImageList(m_images, wxIMAGE_LIST_NORMAL);
    // Icon mode has no columns ("Modules" would be the report view's title).
    setRowCount(m_parser->getModuleCount());
}

CCreditsWizardEditModulesList::~CCreditsWizardEditModulesList() = default;

void CCreditsWizardEditModulesList::drawPreviews()
{
    // The previews are drawn once, and later calls return here.
    if (m_previewsDrawn) {
        return;
    }
    m_previewsDrawn = true;
    CThumbnailMaker maker;
    const wxBitmap placeholder = placeholderBitmap();
    // Leaves a frame of gradient one pixel wide: in a 128 x 72 thumbnail the picture gets 126 x 70
    // at (1, 1).
    const wxRect area(1, 1, kThumbnailWidth - 2, thumbnailHeight() - 2);
    for (std::int32_t index = 0; index < m_parser->getModuleCount(); ++index) {
        // Pictures get the placeholder in a copy: the module stays as read.
        orvo::P<graphics::CGraphicContainer> module = m_parser->getDocument(index);
        if (!picturesOf(module.get()).empty()) {
            module = module->clone();
            // The pictures are collected anew, since those found before belong to the original and
            // not to the clone.
            for (graphics::CGraphicImage* picture : picturesOf(module.get())) {
                picture->setBitmap(placeholder);
            }
        }
        m_images->Replace(index, maker.thumbnailOf(module.get(), area));
    }
    Refresh();
}

// Hands out the list's own document, so a caller who wants to change it has to clone it first.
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

// The page fills the whole thumbnail here, without the frame the module previews have.
wxBitmap CCreditsWizardEditPagesList::makeThumbnail(graphics::CGraphicContainer* page)
{
    return CThumbnailMaker().thumbnailOf(page, wxRect(0, 0, kThumbnailWidth, thumbnailHeight()));
}

// Document, flag and image are appended together, and the row count follows last, when the new
// row's data is in place.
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
    // With nothing selected, GetFirstSelected() gives -1 and the call does nothing.
    if (selected < 0 || selected >= getPageCount()) {
        return;
    }
    // All three sequences lose the same index, so later pages move up with their own flags and
    // images.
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

// The page is found by identity, not by content; a document the list does not hold changes
// nothing. The modified flag is left as it is.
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
    // An index out of range throws std::out_of_range, and so does a negative one, which becomes a
    // huge unsigned number.
    return m_pages.at(std::size_t(index));
}

wxString CCreditsWizardEditPagesList::OnGetItemText(long item, long) const
{
    // The number comes from the row, so pages are renumbered by themselves after a deletion: row 0
    // is always "Page 1".
    wxString name = localized("halv.CCreditsWizardEditPagesList.pagename", "Page %NUMBER%");
    name.Replace("%NUMBER%", wxString::Format("%d", int(item + 1)));
    return name;
}

int CCreditsWizardEditPagesList::OnGetItemImage(long item) const
{
    return int(item);
}

} // namespace halv
