/*
 * Fills an icon list with the themes of a category and draws a preview picture for each. fill()
 * picks the themes from the manager, renders them one by one with drawThemeBitmap() into the image
 * list the control owns, and then inserts the rows. Theme, image and row share one index, so the
 * theme vector and the image list have to be emptied and refilled together. drawThemeBitmap() lays
 * a gradient and the rendered document over the skin's background bitmap, at the place
 * getPreviewRect() works out.
 */
#include "halv/ThemeList.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "halv/ThemeManager.h"
#include "halv/VantelHandler.h"

#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <algorithm>

namespace halv {

namespace {

const char* const kBackground = "theme_thumb_background.png";

// A borrowed pointer that the caller must not delete. Both callers test it for null and IsOk() and
// fall back to 150 x 86 pixels.
wxBitmap* backgroundBitmap()
{
    return getSkinManager()->getBitmap(kBackground)->getBitmap();
}

// Paints `picture` (with alpha or a mask) over `target` at (x, y).
void blendOnto(wxImage& target, const wxImage& picture, int x, int y)
{
    const bool alpha = picture.HasAlpha();
    const bool mask = picture.HasMask();
    for (int py = 0; py < picture.GetHeight(); ++py) {
        const int ty = y + py;
        // Rows and columns outside the target are skipped, so the picture may hang over an edge.
        if (ty < 0 || ty >= target.GetHeight()) {
            continue;
        }
        for (int px = 0; px < picture.GetWidth(); ++px) {
            const int tx = x + px;
            if (tx < 0 || tx >= target.GetWidth()) {
                continue;
            }
            const unsigned char r = picture.GetRed(px, py);
            const unsigned char g = picture.GetGreen(px, py);
            const unsigned char b = picture.GetBlue(px, py);
            // A pixel in the mask colour is transparent and leaves the target as it was.
            if (mask && r == picture.GetMaskRed() && g == picture.GetMaskGreen() &&
                b == picture.GetMaskBlue()) {
                continue;
            }
            const int a = alpha ? picture.GetAlpha(px, py) : 255;
            // Weighs the two colours by alpha; the 127 rounds to the nearest value instead of
            // down. Black over white at alpha 128 gives (0 * 128 + 255 * 127 + 127) / 255 = 127.
            auto mix = [a](int over, int under) {
                return static_cast<unsigned char>((over * a + under * (255 - a) + 127) / 255);
            };
            target.SetRGB(tx, ty, mix(r, target.GetRed(tx, ty)), mix(g, target.GetGreen(tx, ty)),
                          mix(b, target.GetBlue(tx, ty)));
        }
    }
}

} // namespace

// The manager may be null: fill() then lists nothing.
CThemeList::CThemeList(wxWindow* parent, wxWindowID id) : CThemeList(parent, id, getApp()->getThemeManager())
{
}

CThemeList::CThemeList(wxWindow* parent, wxWindowID id, const orvo::P<CThemeManager>& manager)
    // Made at a size that holds the scroll bars: GTK refuses to allocate them
    // in the 20 x 20 of a default size while the page is not laid out yet.
    : wxListView(parent, id, wxDefaultPosition, wxSize(225, 150), wxLC_ICON | wxLC_ALIGN_TOP),
      m_manager(manager)
{
    SetBackgroundColour(wxNullColour);
    SetMinSize(wxSize(225, -1));
    const wxBitmap* background = backgroundBitmap();
    // The image list takes pictures of one size, so this must equal the size drawThemeBitmap()
    // returns. Both start from the background bitmap and share the fallback: 10 + 130 + 10 by 10 +
    // 66 + 10.
    const wxSize size = background && background->IsOk() ? background->GetSize() : wxSize(150, 86);
    m_images = std::make_unique<wxImageList>(size.x, size.y, true, 1);
}

// The members are destroyed after this body but before the wxListView part, which would otherwise
// still hold a pointer to the freed m_images.
CThemeList::~CThemeList()
{
    // The list must not paint with the image list after it is gone.
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
}

// Can be called again at any time, and has to be after a change of the aspect ratio setting,
// because the pictures are not redrawn by themselves.
void CThemeList::fill(std::int32_t category)
{
    m_category = category;
    DeleteAllItems();
    m_images->RemoveAll();
    m_themes.clear();

    const wxString tag = theme::getCategoryTag(category);
    if (m_manager) {
        for (const orvo::P<theme::CTheme>& candidate : m_manager->getThemes()) {
            // Format 0 decides the membership even when the preview below is taken from format 1.
            // For category 0 the test stops at the first half and no document is looked at.
            if (category <= 0 || candidate->getFormat(0)->getDocument()->hasElementWithTag(tag)) {
                m_themes.push_back(candidate);
            }
        }
    }

    // Setting 1 (16:9) takes format 1, other settings take format 0.
    const std::size_t formatIndex = getApp()->getAspectRatio() == 1 ? 1 : 0;
    // The 0 never reaches the division in getPreviewRect(): the query is skipped only when there
    // is no theme to draw.
    double aspect = 0;
    if (!m_themes.empty()) {
        aspect = getApp()->getVantelHandler()->queryDisplayInfo()->getDisplayAspect();
    }
    for (const orvo::P<theme::CTheme>& listed : m_themes) {
        orvo::P<graphics::CGraphicDocument> document = listed->getFormat(formatIndex)->getDocument();
        orvo::P<graphics::CGraphicDocument> preview;
        if (category > 0) {
            // A category page draws a document of its own that holds just the tagged elements. It
            // takes over the content box, so they keep the place and size they have in the full
            // theme.
            preview = graphics::CGraphicDocument::create();
            preview->setContentBox(document->getContentBox());
            for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
                orvo::P<graphics::CGraphicElement> element = document->getElement(i);
                if (element->hasTag(tag)) {
                    replaceThemePlaceholdersInElement(*element);
                    preview->addElement(element);
                }
            }
        } else {
            replaceThemePlaceholdersInDocument(*document);
            preview = document;
        }
        std::unique_ptr<wxBitmap> bitmap = drawThemeBitmap(*preview, aspect);
        // Added in the order of m_themes, which is what lets OnGetItemImage() return the row
        // itself.
        m_images->Add(*bitmap);
    }
    // SetImageList() does not take ownership; m_images stays with this object.
    SetImageList(m_images.get(), wxIMAGE_LIST_NORMAL);
    // The generic list makes every cell as high as its spacing (the preview's
    // width): the cells shrink to preview and name.
    SetItemSpacing(1);
    // Real items stand in for the virtual rows.
    for (std::size_t row = 0; row < m_themes.size(); ++row) {
        InsertItem(long(row), OnGetItemText(long(row), 0), OnGetItemImage(long(row)));
    }
}

orvo::P<theme::CTheme> CThemeList::getTheme(long row) const
{
    // at() throws for a row out of range; -1 turns into a huge index and is caught as well.
    return m_themes.at(static_cast<std::size_t>(row));
}

wxString CThemeList::OnGetItemText(long item, long) const
{
    return getTheme(item)->getDisplayName();
}

int CThemeList::OnGetItemImage(long item) const
{
    return int(item);
}

// The aspect must not be 0. For 16:9 the wanted size is 130 x 73, which is reduced to 118 x 66 to
// fit the picture area; the 12 spare columns are split, so the rectangle starts at x = 10 + 6 =
// 16.
wxRect CThemeList::getPreviewRect(double displayAspect)
{
    int width = 0;
    int height = 0;
    fitSizeKeepingAspect(wxSize(kPictureWidth, kPictureHeight),
                         wxSize(kPictureWidth, int(kPictureWidth / displayAspect)), width, height);
    return wxRect(kPictureX + (kPictureWidth - width) / 2, kPictureY + (kPictureHeight - height) / 2, width,
                  height);
}

std::unique_ptr<wxBitmap> CThemeList::drawThemeBitmap(graphics::CGraphicContainer& document)
{
    return drawThemeBitmap(document, getApp()->getVantelHandler()->queryDisplayInfo()->getDisplayAspect());
}

// When the rendering fails, the result is still a usable bitmap with the bare gradient.
std::unique_ptr<wxBitmap> CThemeList::drawThemeBitmap(graphics::CGraphicContainer& document,
                                                      double displayAspect)
{
    const wxBitmap* background = backgroundBitmap();
    wxImage result = background && background->IsOk()
                         ? background->ConvertToImage()
                         : wxImage(kPictureX * 2 + kPictureWidth, kPictureY * 2 + kPictureHeight);
    const wxRect area = getPreviewRect(displayAspect);

    // A white to light grey gradient under the picture.
    for (int y = 0; y < area.height; ++y) {
        // Falls from 255 in the first row to 210 in the last: with 66 rows, row 33 gets 255 - 45 *
        // 33 / 65 = 233. The max() avoids a division by zero for a height of 1.
        const int level = 255 - (255 - 210) * y / std::max(1, area.height - 1);
        for (int x = 0; x < area.width; ++x) {
            // The skin's bitmap may be smaller than the picture area, and SetRGB() must not be
            // called outside the image.
            if (area.x + x < result.GetWidth() && area.y + y < result.GetHeight()) {
                result.SetRGB(area.x + x, area.y + y, level, level, level);
            }
        }
    }

    // Twice the size, then reduced: smooth edges.
    std::unique_ptr<wxBitmap> rendered = graphics::renderToBitmap(area.width * 2, area.height * 2, &document,
                                                                  nullptr, true, graphics::CDoublePoint(), 2);
    if (rendered && rendered->IsOk()) {
        wxImage picture = rendered->ConvertToImage();
        rescaleImageToFit(picture, wxSize(kPictureWidth, kPictureHeight));
        blendOnto(result, picture, area.x, area.y);
    }

    if (result.HasMask()) {
        result.SetMask(false);
    }
    if (!result.HasAlpha()) {
        result.InitAlpha();
    }
    // GetAlpha() is null without an alpha channel, so InitAlpha() has to come first. Overwriting
    // every value drops the transparency of the background bitmap too.
    std::fill_n(result.GetAlpha(), std::size_t(result.GetWidth()) * std::size_t(result.GetHeight()), 255);
    return std::make_unique<wxBitmap>(result);
}

wxHyperlinkCtrl* createThemesLink(wxWindow* parent, const wxString& label)
{
    if (!getApp()->showsThemeDownloadLink()) {
        return nullptr;
    }
    // No address of its own: a click only reaches the handler below.
    auto* link = new wxHyperlinkCtrl(parent, 6473, label, wxString());
    // The handler does not call Skip(), so the event counts as handled and the control's default,
    // starting a browser, is not reached.
    link->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent&) { getApp()->openThemesLink("morethemes"); });
    return link;
}

} // namespace halv
