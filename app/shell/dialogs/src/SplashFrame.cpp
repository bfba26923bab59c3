/*
 * Shows a borderless picture, optionally with a badge, and fades it in where the window system
 * supports transparency. showSplash() places and shows the frame, then runs its own event loop for
 * a fixed time, during which the paint and timer handlers do their work. The bitmap is not owned
 * and must outlive the frame.
 */
#include "common/dialog/wx/SplashFrame.h"

#include "common/dialog/wx/BuiltinPictures.h"
#include "common/dialog/wx/SkinManager.h"

#include "orvo/TimeManager.h"

#include <wx/dcclient.h>
#include <wx/evtloop.h>

namespace common::dialog::wx {

wxBEGIN_EVENT_TABLE(CSplashFrame, wxFrame) EVT_PAINT(CSplashFrame::onPaint)
    EVT_TIMER(CSplashFrame::kTimerId, CSplashFrame::onTimer) wxEND_EVENT_TABLE()

        namespace
{

    // Lets each dispatch wait this long for an event, so the wait does not spin.
    constexpr int kDispatchMillis = 10;

    // The pre-release badge, its opacity capped at 175.
    std::unique_ptr<wxBitmap> createBadgeBitmap()
    {
        const BuiltinPicture badge = builtinPicture(BuiltinPictureId::kPreReleaseBadge);
        return std::unique_ptr<wxBitmap>(loadDialogBitmap(badge.width, badge.height, 80, badge.pixels));
    }

} // namespace

CSplashFrame::CSplashFrame(const wxBitmap* bitmap, wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR),
      m_bitmap(bitmap)
{
    const bool hasData = m_bitmap && m_bitmap->IsOk();
    SetClientSize(hasData ? m_bitmap->GetWidth() : 0, hasData ? m_bitmap->GetHeight() : 0);
    m_translucent = CanSetTransparent();
    // Starts fully transparent, so the picture does not flash up before the timer begins the fade.
    if (m_translucent)
        SetTransparent(0);
    m_timer = std::make_unique<wxTimer>(this, kTimerId);
    Layout();
}

CSplashFrame::~CSplashFrame()
{
    m_timer->Stop();
}

void CSplashFrame::showSplash(bool showBadge, int badgeOffset)
{
    m_showBadge = showBadge;
    m_badgeOffset = badgeOffset;
    if (GetParent())
        CentreOnParent(wxBOTH);
    else
        CentreOnScreen(wxBOTH);
    Layout();
    if (!m_translucent) {
        // No compositor: a fade would not show, so the picture is opaque
        // from the start.
        m_opacity = 255;
    } else {
        m_timer->Start(20, wxTIMER_CONTINUOUS);
    }
    Show();

    const orvo::P<orvo::ITimeManager>& clock = orvo::getTimeManager();
    const std::int64_t start = clock->nowMillis();
    // Blocks the caller but keeps dispatching events; without that, neither the painting nor the
    // fade would run. The loop that was active before is put back afterwards.
    wxEventLoopBase* previous = wxEventLoopBase::GetActive();
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    while (clock->nowMillis() - start < kWaitMillis)
        loop.DispatchTimeout(kDispatchMillis);
    wxEventLoopBase::SetActive(previous);
}

void CSplashFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_bitmap && m_bitmap->IsOk())
        dc.DrawBitmap(*m_bitmap, 0, 0, true);
    if (m_showBadge) {
        if (!m_badge)
            m_badge = createBadgeBitmap();
        if (m_badge && m_badge->IsOk()) {
            const wxSize size = GetClientSize();
            // Places the badge 8 pixels from the right edge. With a client area of 400 by 300, a
            // badge of 100 by 40 and an offset of 20, its corner is at 292, 240.
            dc.DrawBitmap(*m_badge, size.GetWidth() - m_badge->GetWidth() - 8,
                          size.GetHeight() - m_badgeOffset - m_badge->GetHeight(), true);
        }
    }
}

void CSplashFrame::onTimer(wxTimerEvent&)
{
    m_opacity += 8;
    // Capped before the cast, because 256 would become 0 as a byte and make the frame vanish.
    // Starting from 0, the cap is reached after 32 ticks.
    if (m_opacity >= 255) {
        m_timer->Stop();
        m_opacity = 255;
    }
    if (m_translucent)
        SetTransparent(static_cast<wxByte>(m_opacity));
}

} // namespace common::dialog::wx
