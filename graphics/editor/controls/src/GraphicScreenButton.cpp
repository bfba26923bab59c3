/*
 * Draws and measures a push button with text and up to two bitmaps, and sends a wx button event
 * when it is clicked. fitSize measures the content and sets the size, which the base class needs
 * before it paints anything. drawContent then fills the base class's cached bitmap, and toImage
 * cuts its corners. Setters that change the look drop that cache, so the next paint renders the
 * button again. Measuring and drawing use the same gaps and must be changed together.
 */
#include "graphics/components/GraphicScreenButton.h"

#include "graphics/GraphicsFunctions.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace graphics::components {

namespace {

// Style 3 has equal start and end colours and so looks flat. Unknown styles get the grey gradient.
graphics::CGradient styleBackground(std::int32_t style)
{
    switch (style) {
    case 1:
        return {wxColour(41, 112, 181), wxColour(12, 93, 173), 2};
    case 2:
        return {wxColour(239, 27, 16), wxColour(206, 24, 14), 2};
    case 3:
        return {wxColour(38, 38, 38), wxColour(38, 38, 38), 0};
    default:
        return {wxColour(110, 114, 116), wxColour(65, 68, 71), 2};
    }
}

// Rounds up to a whole number and then to an even one: 12.2 becomes 13, then 14, while 12 stays
// 12.
int roundUpToEven(double value)
{
    const int whole = int(std::ceil(value));
    return whole + (whole & 1);
}

// An invalid bitmap becomes null, so passing one to a setter removes the picture and the space it
// took.
std::unique_ptr<wxBitmap> copyOf(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? std::make_unique<wxBitmap>(bitmap) : nullptr;
}

// Line by line, each line as high as its extent (an empty one as "W"), as
// GetMultiLineTextExtent measures.
void drawLines(wxDC& dc, const wxString& text, int x, int y)
{
    // This mode also returns empty lines, including one at the end, so that blank lines still move
    // y down.
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(line.empty() ? wxString("W") : line, &w, &h);
        if (!line.empty()) {
            dc.DrawText(line, x, y);
        }
        y += h;
    }
}

wxBitmap greyscale(const wxBitmap& bitmap)
{
    // The three weights add up to 1, which keeps white white.
    return wxBitmap(bitmap.ConvertToImage().ConvertToGreyscale(0.299, 0.587, 0.114), 32);
}

} // namespace

CGraphicScreenButton::CGraphicScreenButton(wxEvtHandler* eventTarget, std::int32_t commandId,
                                           std::int32_t style)
    : m_eventTarget(eventTarget), m_font(*wxNORMAL_FONT),
      m_framePen(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID), m_textColour(*wxWHITE),
      m_background(styleBackground(style)), m_hoverCursor(wxCURSOR_HAND), m_style(style),
      m_highlightFactor(style == 3 ? 1.9 : 1.5)
{
    // Raw: a size of -1 x -1 means "not fitted yet", and the flags come
    // without a fade.
    m_size = graphics::CDoubleSize(-1, -1);
    m_flags |= kFlagHitTestable | kFlagEnabled | kFlagClickable;
    setCommandId(commandId);
}

CGraphicScreenButton::~CGraphicScreenButton() = default;

// Only the cached picture is dropped. The size stays as it was, so longer text needs another
// fitSize.
void CGraphicScreenButton::setText(const wxString& text)
{
    m_text = text;
    invalidateCache();
}

void CGraphicScreenButton::setBitmap(const wxBitmap& bitmap)
{
    m_firstBitmap = copyOf(bitmap);
    invalidateCache();
}

void CGraphicScreenButton::setSecondBitmap(const wxBitmap& bitmap)
{
    m_secondBitmap = copyOf(bitmap);
    invalidateCache();
}

void CGraphicScreenButton::setVerticalLayout(std::int32_t layout)
{
    m_layout = layout;
    invalidateCache();
}

void CGraphicScreenButton::setBackground(const graphics::CGradient& background)
{
    m_background = background;
    invalidateCache();
}

void CGraphicScreenButton::setFont(const wxFont& font)
{
    m_font = font;
    invalidateCache();
}

// A positive width or height replaces the measured one; 0 or less keeps the measurement. The
// window must not be null, as its DC does the measuring.
void CGraphicScreenButton::fitSize(wxWindow* window, int width, int height)
{
    wxClientDC dc(window);
    graphics::CDoubleSize size = measureContent(dc);
    if (width > 0) {
        size.width = width;
    }
    if (height > 0) {
        size.height = height;
    }
    setSize(size);
}

// Handlers run before this returns, because ProcessEvent is synchronous. Without a target the
// click is dropped.
void CGraphicScreenButton::fireClicked(wxObject* eventObject, long extraLong)
{
    if (!m_eventTarget) {
        return;
    }
    wxCommandEvent event(wxEVT_COMMAND_BUTTON_CLICKED, getCommandId());
    event.SetEventObject(eventObject);
    event.SetExtraLong(extraLong);
    m_eventTarget->ProcessEvent(event);
}

void CGraphicScreenButton::onClick(wxWindow* window)
{
    fireClicked(window, long(wxEVT_LEFT_UP));
}

// Clears the alpha of each corner pixel and its two neighbours along the edges, which rounds the
// button off. This has to follow the base call, which creates the alpha channel and fills it with
// one value.
wxImage CGraphicScreenButton::toImage(const wxBitmap& bitmap)
{
    wxImage image = CGraphicCachedScreenControl::toImage(bitmap);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const int corners[12][2] = {{0, 0},         {0, 1},         {1, 0},     {w - 1, h - 1},
                                {w - 1, h - 2}, {w - 2, h - 1}, {w - 1, 0}, {w - 1, 1},
                                {w - 2, 0},     {0, h - 1},     {0, h - 2}, {1, h - 1}};
    for (const auto& corner : corners) {
        // On a button one pixel wide, w - 2 is -1, so coordinates outside the image are skipped.
        if (corner[0] >= 0 && corner[0] < w && corner[1] >= 0 && corner[1] < h) {
            image.SetAlpha(corner[0], corner[1], 0);
        }
    }
    return image;
}

// Adds a gap of 4 only between parts that are present, then 8 to the width and 4 to the height,
// with a minimum height of 20. Text of 50 x 16 with one bitmap of 20 x 24 gives 82 x 28 side by
// side and 58 x 48 stacked.
graphics::CDoubleSize CGraphicScreenButton::measureContent(wxDC& dc)
{
    dc.SetFont(m_font);
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetMultiLineTextExtent(m_text, &tw, &th);
    const bool hasText = !m_text.empty();
    const wxBitmap* b1 = m_firstBitmap.get();
    const wxBitmap* b2 = m_secondBitmap.get();
    double w = tw;
    double h = th;
    if (m_layout == kLayoutStacked) {
        if (b1) {
            h += b1->GetHeight();
            w = std::max<double>(w, b1->GetWidth());
            if (hasText) {
                h += 4;
            }
        }
        if (b2) {
            h += b2->GetHeight();
            w = std::max<double>(w, b2->GetWidth());
            if (hasText || b1) {
                h += 4;
            }
        }
    } else {
        if (b1) {
            w += b1->GetWidth();
            h = std::max<double>(h, b1->GetHeight());
            if (hasText) {
                w += 4;
            }
        }
        if (b2) {
            w += b2->GetWidth();
            h = std::max<double>(h, b2->GetHeight());
            if (hasText || b1) {
                w += 4;
            }
        }
    }
    return graphics::CDoubleSize(roundUpToEven(w) + 8, std::max(roundUpToEven(h) + 4, 20));
}

// Draws from (0, 0), as the target is the control's own bitmap; paint in the base class puts it in
// its place on the screen.
void CGraphicScreenButton::drawContent(graphics::CPaintContext& context)
{
    wxDC& dc = *context.dc;
    const graphics::CDoubleSize size = getSize();
    const wxRect r(0, 0, std::max(1, int(size.width)), std::max(1, int(size.height)));
    const bool enabled = (getFlags() & kFlagEnabled) != 0;

    // The disabled look comes first, so a highlighted button that is disabled stays grey.
    if (!enabled) {
        graphics::fillGradient(graphics::CGradient(wxColour(100, 100, 100), wxColour(190, 190, 190), 0), dc,
                               r);
    } else if (isHighlighted()) {
        graphics::fillGradient(
            graphics::CGradient(graphics::scaleColour(m_background.start, m_highlightFactor),
                                graphics::scaleColour(m_background.end, m_highlightFactor),
                                m_background.direction),
            dc, r);
    } else {
        graphics::fillGradient(m_background, dc, r);
    }

    // A filled brush would let the rounded frame below paint over the gradient.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(m_framePen);
    if (m_style != 3) {
        dc.DrawRoundedRectangle(r, 3);
    }

    dc.SetTextForeground(enabled ? m_textColour : wxColour(200, 200, 200));
    dc.SetFont(m_font);
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetMultiLineTextExtent(m_text, &tw, &th);
    const bool hasText = !m_text.empty();
    const wxBitmap* b1 = m_firstBitmap.get();
    const wxBitmap* b2 = m_secondBitmap.get();

    if (m_layout == kLayoutSideBySide) {
        double total = tw;
        if (b1) {
            total += b1->GetWidth() + (hasText ? 4 : 0);
        }
        if (b2) {
            total += b2->GetWidth() + ((hasText || b1) ? 4 : 0);
        }
        // Centres the row. With width 82, a bitmap 20 wide and text 50 wide, the total is 74: x
        // starts at 41 - 37 = 4 and the text at 4 + 20 + 4 = 28.
        double x = r.width / 2.0 + r.x - total / 2;
        if (b1) {
            dc.DrawBitmap(enabled ? *b1 : greyscale(*b1), int(x),
                          int(r.height / 2.0 + r.y - b1->GetHeight() / 2.0), true);
            x = int(b1->GetWidth() + x) + 4;
        }
        drawLines(dc, m_text, int(x), int(r.height / 2.0 - th / 2.0) + r.y);
        x += tw + 4;
        if (b2) {
            dc.DrawBitmap(enabled ? *b2 : greyscale(*b2), int(x),
                          int(r.height / 2.0 + r.y - b2->GetHeight() / 2.0), true);
        }
    } else if (m_layout == kLayoutStacked) {
        double total = th;
        if (b1) {
            total += b1->GetHeight() + (hasText ? 4 : 0);
        }
        if (b2) {
            total += b2->GetHeight() + ((hasText || b1) ? 4 : 0);
        }
        // Centres the column in the same way. With height 48, a bitmap 24 high and text 16 high,
        // the total is 44: y starts at 2 and the text at 30.
        double y = r.height / 2.0 + r.y - total / 2;
        if (b1) {
            dc.DrawBitmap(*b1, int(r.width / 2.0 + r.x - b1->GetWidth() / 2.0), int(y), true);
            y = int(b1->GetHeight() + y) + 4;
        }
        // The block is centred by its widest line, and shorter lines start at that same left edge.
        // Adding 0.5 rounds x instead of cutting it off.
        drawLines(dc, m_text, int(r.width / 2.0 - tw / 2.0 + 0.5) + r.x, int(y));
        y += th + 4;
        if (b2) {
            dc.DrawBitmap(*b2, int(r.width / 2.0 + r.x - b2->GetWidth() / 2.0), int(y), true);
        }
    }
}

} // namespace graphics::components
