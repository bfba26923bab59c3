/*
 * Draws a horizontal bar with a thumb and turns pointer positions on it into values between 0 and
 * a maximum. Presses, and for some sliders moves while pressed, are queued as events to a handler;
 * the slider does not change its own value, so the owner sets it. Pointer calls update the hover
 * and press state and stamp the start of a fade, and painting reads that state. Two ready-made
 * sliders at the end load their bitmaps from the skin and differ in event code and in whether
 * dragging posts.
 */
#include "vantel/wx/preview/SliderControl.h"

#include "halv/PreviewServices.h"
#include "vantel/wx/preview/ControlEvent.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/TickCount.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/event.h>

#include <algorithm>

namespace vantel::wx::preview {

CSliderControl::CSliderControl(const wxRealPoint& position, wxEvtHandler* handler, std::int32_t code,
                               bool postWhileDragging)
    : CBaseControl(position), m_code(code), m_handler(handler), m_postWhileDragging(postWhileDragging)
{
}

// The order is middle, right, left, not left to right. All parameters have the same type, so
// swapped arguments still compile. Only the pointers are kept, and the bitmaps must outlive their
// use here.
void CSliderControl::setBitmaps(wxBitmap* middle, wxBitmap* right, wxBitmap* left, wxBitmap* thumb,
                                wxBitmap* thumbHover, wxBitmap* fillLeft, wxBitmap* fillMiddle)
{
    m_middle = middle;
    m_right = right;
    m_left = left;
    m_thumb = thumb;
    m_thumbHover = thumbHover;
    m_fillLeft = fillLeft;
    m_fillMiddle = fillMiddle;
}

// A missing or invalid bitmap counts as 0 pixels wide, so the layout sums also work for a partly
// skinned slider.
int CSliderControl::widthOf(const wxBitmap* bitmap) const
{
    return bitmap && bitmap->IsOk() ? bitmap->GetWidth() : 0;
}

// Zero or negative when the bar is no wider than its caps, so a caller must test it before
// dividing. A 65-pixel bar with 5-pixel caps leaves 55.
int CSliderControl::track() const
{
    return m_barWidth - widthOf(m_left) - widthOf(m_right);
}

wxSize CSliderControl::getSize() const
{
    return wxSize(m_barWidth, m_middle && m_middle->IsOk() ? m_middle->GetHeight() : 0);
}

// Outside the control this answers the last value seen inside. With the bar at x 10, 200 wide,
// caps of 5 and a maximum of 60, x 110 gives (110 - 10 - 5) / 190 * 60 = 30.
double CSliderControl::valueAt(const wxRect& area, const wxPoint& point)
{
    const wxRect r = controlRect(area);
    if (!r.Contains(point))
        return m_hoverValue;
    // A bar not laid out yet, or no wider than its caps, has no track.
    const int pixels = track();
    if (pixels <= 0)
        return 0.0;
    const double v = double(point.x - r.x - widthOf(m_left)) / pixels * m_maximum;
    // The caps belong to the control but not to the track, so a point on them lands below 0 or
    // above the maximum and is pulled back.
    return std::max(std::min(v, m_maximum), 0.0);
}

bool CSliderControl::onMouseMove(const wxRect& area, const wxPoint& point)
{
    m_hoverValue = valueAt(area, point);
    // The pointer left the panel: no release will come for a press.
    if (point == wxPoint(-1, -1))
        m_pressed = false;
    if (!controlRect(area).Contains(point)) {
        // Only the change from inside to outside starts a fade; further moves outside must not
        // restart it.
        if (m_hovered) {
            m_fading = true;
            m_fadeStart = getTickCount();
        }
        m_hovered = false;
        return false;
    }
    // Dragging reuses the press path, so each move inside the bar posts one more event with the
    // new value.
    if (m_postWhileDragging && m_pressed)
        onMouseDown(area, point);
    if (!m_hovered) {
        m_fading = true;
        m_fadeStart = getTickCount();
    }
    m_hovered = true;
    return true;
}

bool CSliderControl::onMouseDown(const wxRect& area, const wxPoint& point)
{
    if (!controlRect(area).Contains(point))
        return false;
    // Without a track there is no value to post.
    if (m_handler && track() > 0) {
        // AddPendingEvent queues a clone, so this local event may go out of scope before the
        // handler runs.
        CwxControlEvent event(this, m_code);
        event.setValue(valueAt(area, point));
        m_handler->AddPendingEvent(event);
    }
    m_pressed = true;
    return true;
}

bool CSliderControl::onMouseUp(const wxRect&, const wxPoint&)
{
    // Answering false lets the release go on to other controls, which may have a press of their
    // own to end.
    m_pressed = false;
    return false;
}

int CSliderControl::thumbFadeAlpha() const
{
    // The share of the fade that has passed counts up while hovered and down after leaving. With a
    // fade of 200 ms, 100 ms into a hover gives 127, and 50 ms after leaving gives 0.75 * 255 =
    // 191.
    const double t = double(getTickCount() - m_fadeStart) / kThumbFade;
    return std::clamp(static_cast<int>((m_hovered ? t : 1.0 - t) * 255), 0, 255);
}

void CSliderControl::drawBar(wxDC& dc, const wxBitmap* left, const wxBitmap* middle, const wxBitmap* right,
                             const wxRect& rect, std::uint8_t alpha)
{
    const int leftWidth = widthOf(left);
    // Without a right piece the leftover width is taken as the right end, which makes the middle
    // exactly rect.width wide, after the left cap. With a right piece rect.width is not used and
    // the bar spans m_barWidth.
    const int rightWidth = right ? widthOf(right) : m_barWidth - rect.width - leftWidth;
    if (left)
        m_images.draw(dc, *left, rect.GetTopLeft(), alpha);
    const int middleWidth = m_barWidth - rightWidth - leftWidth;
    if (middleWidth < 1)
        return;
    if (middle && middle->IsOk())
        m_images.draw(dc, *middle, wxPoint(rect.x + leftWidth, rect.y), alpha,
                      wxSize(middleWidth, middle->GetHeight()));
    if (right)
        m_images.draw(dc, *right, wxPoint(rect.x + leftWidth + middleWidth, rect.y), alpha);
}

void CSliderControl::paint(const wxRect& area, wxDC& dc, std::uint8_t alpha)
{
    const wxRect r = controlRect(area);
    drawBar(dc, m_left, m_middle, m_right, r, alpha);
    // Written as a negation so that NaN is refused too. The bar is then drawn without fill or
    // thumb, and the division below is never by zero.
    if (!(m_maximum > 0))
        return;
    // A value beyond the ends keeps the thumb on the bar.
    const double ratio = std::clamp(m_value / m_maximum, 0.0, 1.0);
    const int thumbWidth = widthOf(m_thumb);
    // The thumb's centre, not its left edge, marks the value.
    const int thumbX = r.x + widthOf(m_left) + static_cast<int>(track() * ratio) - thumbWidth / 2;
    drawBar(dc, m_fillLeft, m_fillMiddle, nullptr, wxRect(r.x, r.y, thumbX - r.x - thumbWidth, r.height),
            alpha);
    // During a fade the normal thumb stays underneath and the hover thumb is blended over it
    // below.
    const wxBitmap* thumb = m_hovered && !m_fading ? m_thumbHover : m_thumb;
    if (thumb)
        m_images.draw(dc, *thumb, wxPoint(thumbX, r.y), alpha);
    if (m_fading) {
        const int level = thumbFadeAlpha();
        if (m_thumbHover)
            m_images.draw(dc, *m_thumbHover, wxPoint(thumbX, r.y),
                          static_cast<std::uint8_t>(std::min<int>(level, alpha)));
        if (level == 0 || level == 255)
            m_fading = false;
    }
}

namespace {

wxBitmap* skinBitmap(const char* name)
{
    return halv::previewSkinManager()->getBitmap(name);
}

} // namespace

// Passing false makes a press post a single seek; moving on with the button held posts no more.
CTimelineSliderControl::CTimelineSliderControl(const wxRealPoint& position, wxEvtHandler* handler)
    : CSliderControl(position, handler, CwxControlEvent::kSeek, false)
{
    wxBitmap* middle = skinBitmap("slider_middle.png");
    wxBitmap* right = skinBitmap("slider_right.png");
    wxBitmap* left = skinBitmap("slider_left.png");
    wxBitmap* thumb = skinBitmap("slider_thumb.png");
    wxBitmap* thumbHover = skinBitmap("slider_thumb_highlight.png");
    wxBitmap* fillLeft = skinBitmap("slider_fill_left.png");
    wxBitmap* fillMiddle = skinBitmap("slider_fill_middle.png");
    setBitmaps(middle, right, left, thumb, thumbHover, fillLeft, fillMiddle);
}

// Passing true makes the volume follow the pointer during a drag.
CVolumeControl::CVolumeControl(const wxRealPoint& position, wxEvtHandler* handler)
    : CSliderControl(position, handler, CwxControlEvent::kVolume, true)
{
    wxBitmap* middle = skinBitmap("volume_middle.png");
    wxBitmap* right = skinBitmap("volume_right.png");
    wxBitmap* left = skinBitmap("volume_left.png");
    wxBitmap* thumb = skinBitmap("volume_thumb.png");
    wxBitmap* thumbHover = skinBitmap("volume_thumb_hover.png");
    wxBitmap* fillLeft = skinBitmap("volume_fill_left.png");
    wxBitmap* fillMiddle = skinBitmap("volume_fill_middle.png");
    setBitmaps(middle, right, left, thumb, thumbHover, fillLeft, fillMiddle);
}

} // namespace vantel::wx::preview
