/*
 * Shows the progress of a disc job through three animation panels, a message line and a preview
 * picture set into a drawn monitor. setState picks animations and message from a table by state
 * number. Preview pixels arrive as CVantelImageEvent, which carries its own copy; onImage blends
 * them into the monitor bitmap and shows the result in the first panel. The abort button raises a
 * flag while work is running and closes the modal dialog once m_finished is set.
 */
#include "halv/VantelEncodeStatusDialog.h"

#include "DialogResources.h"

#include "graphics/BGRAPixels.h"
#include "graphics/animation/Animation.h"
#include "graphics/components/AnimationControl.h"
#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/SkinManager.h"
#include "orvo/Signal.h"
#include "orvo/win32/CTaskbarList.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>

namespace halv {

wxDEFINE_EVENT(EVT_VANTEL_IMAGE, CVantelEncodeStatusDialog::CVantelImageEvent);

namespace {

// The area inside monitor.png, in its pixels, that the preview is scaled to fit and centred on.
constexpr int kScreenX = 30;
constexpr int kScreenY = 13;
constexpr int kScreenWidth = 62;
constexpr int kScreenHeight = 76;

struct StateRow {
    int state;
    // One animation per panel, in the order AnimationPanel1 to AnimationPanel3.
    const char* panels[3];
    const char* key; // null: the message stays; "": emptied
    const char* english;
};

const StateRow kStates[] = {
    {1,
     {"preparing.anm", "inactive.anm", "inactive.anm"},
     "halv.CVantelEncodeStatusDialog.preparing",
     "preparing"},
    {2, {"inactive.anm", "preparing.anm", "inactive.anm"}, nullptr, nullptr},
    {3,
     {"inactive.anm", "burn.anm", "inactive.anm"},
     "halv.CVantelEncodeStatusDialog.writingdisc",
     "writing disc"},
    {4,
     {"inactive.anm", "inactive.anm", "burndone.anm"},
     "halv.CVantelEncodeStatusDialog.burnsuccess",
     "burning successful"},
    {5,
     {"inactive.anm", "inactive.anm", "burnfailed.anm"},
     "halv.CVantelEncodeStatusDialog.burnfailed",
     "burning failed"},
    {6,
     {"inactive.anm", "erase_disc.anm", "inactive.anm"},
     "halv.CVantelEncodeStatusDialog.erasedisc",
     "erasing disc"},
};
// Used for state 0 and for numbers that kStates does not list; its empty key clears the message.
const StateRow kIdle = {0, {"inactive.anm", "inactive.anm", "inactive.anm"}, "", ""};

orvo::P<graphics::animation::IAnimation> skinAnimation(const wxString& name)
{
    return getSkinManager()->getAnimation(name, name == "inactive.anm" ? 1000 : 125);
}

} // namespace

// Copies the pixels, so the caller's buffer need not outlive the call. Rejected input leaves the
// rows empty, which onImage takes as nothing to show.
CVantelEncodeStatusDialog::CVantelImageEvent::CVantelImageEvent(const std::uint8_t* rows, int rowBytes,
                                                                int rowCount)
    : wxCommandEvent(EVT_VANTEL_IMAGE, kId)
{
    // A row must hold at least one 4-byte pixel and the total must stay below 1 GiB. The product
    // is formed in 64 bits because 65536 by 65536, for instance, would overflow an int.
    if (rows && rowBytes >= 4 && rowCount >= 1 &&
        std::int64_t(rowBytes) * rowCount < (std::int64_t(1) << 30)) {
        m_rowCount = rowCount;
        m_rows.resize(std::size_t(rowBytes) * rowCount);
        // Rows are read as one contiguous block, so the source must provide rowBytes times
        // rowCount bytes.
        std::copy(rows, rows + m_rows.size(), m_rows.begin());
        m_rowBytes = rowBytes;
    }
}

CVantelEncodeStatusDialog::CVantelEncodeStatusDialog(wxWindow* parent)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.VantelEncodeStatusDialog")) {
        dialogs::missingResource("halv.VantelEncodeStatusDialog");
    }
    const char* panels[] = {"AnimationPanel1", "AnimationPanel2", "AnimationPanel3"};
    for (int i = 0; i < 3; ++i) {
        auto* panel = dialogs::control<wxPanel>(this, panels[i]);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(sizer);
        // The panel, as wxWidgets parent, owns the control and deletes it.
        m_animations[i] = new graphics::components::CAnimationControl(panel);
        m_animations[i]->SetMinSize(wxSize(120, 120));
        sizer->Add(m_animations[i], 1, wxEXPAND);
        // Only a starting value: setState(0) further down requests the inactive animation instead.
        m_animations[i]->setAnimation(skinAnimation("burnfailed.anm"));
        m_animations[i]->start();
    }
    // The third panel shows the outcome, success or failure, so repeating is turned off for it
    // alone.
    m_animations[2]->setRepeat(false);
    m_signal = orvo::createSignal();
    m_timer = std::make_unique<wxTimer>(this, kTimerId);
    m_taskbar =
        orvo::createObject<orvo::win32::CTaskbarList>(static_cast<winapi::HWND>(dialogs::topWindowHandle()));
    m_progressBar = dialogs::control<wxGauge>(this, "ProgressBar");
    m_progressLabel = dialogs::control<wxStaticText>(this, "ProgressLabel");
    m_messageLabel = dialogs::control<wxStaticText>(this, "MessageLabel");
    m_timeLabel = dialogs::control<wxStaticText>(this, "TimeRemainingLabel");
    m_abortButton = dialogs::control<wxButton>(this, "AbortButton");
    m_abortRequested = false;
    m_finished = false;
    m_timerTicked = false;

    Bind(wxEVT_TIMER, &CVantelEncodeStatusDialog::onTimer, this, kTimerId);
    m_abortButton->Bind(wxEVT_BUTTON, &CVantelEncodeStatusDialog::onAbort, this);
    closeOnEscape(this, m_abortButton);
    Bind(EVT_VANTEL_IMAGE, &CVantelEncodeStatusDialog::onImage, this);
    // Must follow the lookups above, since it uses the animation controls and the message label.
    setState(0);
    if (GetSizer()) {
        GetSizer()->Fit(this);
    }
    Layout();
    if (parent) {
        centerWindowOver(parent, this);
    }
}

CVantelEncodeStatusDialog::~CVantelEncodeStatusDialog()
{
    // Stopped before the members are destroyed, so no further tick is sent to a dialog being torn
    // down.
    m_timer->Stop();
}

// Starts nothing and returns false, whatever the arguments.
bool CVantelEncodeStatusDialog::start(int, double, yrk::discmenuxml::CContent*, const wxString&, bool)
{
    return false;
}

void CVantelEncodeStatusDialog::setState(int state)
{
    const StateRow* row = &kIdle;
    for (const StateRow& candidate : kStates) {
        if (candidate.state == state) {
            row = &candidate;
        }
    }
    for (int i = 0; i < 3; ++i) {
        orvo::P<graphics::animation::IAnimation> wanted = skinAnimation(row->panels[i]);
        // Objects are compared by address, so an animation that is already showing keeps running
        // rather than jumping back to its first frame. This relies on the skin manager returning
        // the same object for the same name.
        if (m_animations[i]->getAnimation().get() != wanted.get()) {
            m_animations[i]->setAnimation(wanted);
            m_animations[i]->start();
        }
    }
    // State 2 has a null key, so going from 1 to 2 moves the animation to the second panel while
    // "preparing" stays on display.
    if (row->key) {
        m_messageLabel->SetLabel(*row->key ? dialogs::localized(row->key, row->english) : wxString());
    }
}

// Scales the picture to the screen area, tilts it by 0.145 radians (about 8 degrees) and blends it
// over a copy of the monitor at 170/255, roughly two thirds opacity. Both inputs stay unchanged.
wxImage CVantelEncodeStatusDialog::composeMonitor(const wxImage& monitor, const wxImage& picture)
{
    wxImage screen = picture.Copy();
    // Any alpha of the source is dropped because InitAlpha below expects an image without an alpha
    // channel.
    if (screen.HasAlpha()) {
        screen.ClearAlpha();
    }
    rescaleImageToFit(screen, wxSize(kScreenWidth, kScreenHeight));
    const wxPoint centre(screen.GetWidth() / 2, screen.GetHeight() / 2);
    // wx fills what the turn uncovers with black.
    wxImage turned = screen.Rotate(0.145, centre, true);
    turned.InitAlpha();
    const int w = turned.GetWidth();
    const int h = turned.GetHeight();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pure black stands for the uncovered corners and becomes fully transparent; pure
            // black pixels of the picture itself are treated the same way.
            const bool black =
                turned.GetRed(x, y) == 0 && turned.GetGreen(x, y) == 0 && turned.GetBlue(x, y) == 0;
            turned.SetAlpha(x, y, black ? 0 : 170);
        }
    }

    wxImage result = monitor.Copy();
    if (!result.HasAlpha()) {
        result.InitAlpha();
    }
    // Turning enlarges the image, so it may be bigger than the screen area and the offset
    // negative: a width of 70 gives 30 + (62 - 70) / 2 = 26.
    const int left = kScreenX + (kScreenWidth - w) / 2;
    const int top = kScreenY + (kScreenHeight - h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int tx = left + x;
            const int ty = top + y;
            // Parts that stick out beyond the monitor bitmap are clipped.
            if (tx < 0 || ty < 0 || tx >= result.GetWidth() || ty >= result.GetHeight()) {
                continue;
            }
            const int a = turned.GetAlpha(x, y);
            if (a == 0) {
                continue;
            }
            // Adding 127 rounds to the nearest value: source 100 over target 0 at alpha 170 gives
            // 17127 / 255 = 67, where plain division would give 66.
            auto blend = [a](int source, int target) {
                return static_cast<unsigned char>((source * a + target * (255 - a) + 127) / 255);
            };
            result.SetRGB(tx, ty, blend(turned.GetRed(x, y), result.GetRed(tx, ty)),
                          blend(turned.GetGreen(x, y), result.GetGreen(tx, ty)),
                          blend(turned.GetBlue(x, y), result.GetBlue(tx, ty)));
            // Coverage adds up: at alpha 170 an opaque target stays at 255, while a fully
            // transparent one becomes 170.
            const int targetAlpha = result.GetAlpha(tx, ty);
            result.SetAlpha(tx, ty, static_cast<unsigned char>(a + targetAlpha * (255 - a) / 255));
        }
    }
    return result;
}

void CVantelEncodeStatusDialog::onImage(CVantelImageEvent& event)
{
    if (event.getRows().empty()) {
        return;
    }
    const wxBitmap* monitor = getSkinManager()->getBitmap("monitor.png")->getBitmap();
    // Each pixel takes four bytes, so the width is a quarter of the row length.
    const wxBitmap picture = graphics::bitmapFromBGRA(event.getRows().data(), event.getRowBytes() / 4,
                                                      event.getRowCount(), event.getRowBytes());
    // Returning here leaves the first panel as it was.
    if (!monitor || !monitor->IsOk() || !picture.IsOk()) {
        return;
    }
    // Blending needs access to single pixels, which wxImage offers and wxBitmap does not.
    const wxImage composed = composeMonitor(monitor->ConvertToImage(), picture.ConvertToImage());
    std::vector<std::unique_ptr<wxBitmap>> frames;
    frames.push_back(std::make_unique<wxBitmap>(composed));
    // The still picture is passed as an animation of one frame, and ownership of the bitmap moves
    // with the vector.
    m_animations[0]->setFrames(std::move(frames), 1000, true);
}

void CVantelEncodeStatusDialog::onTimer(wxTimerEvent&)
{
    // Only records that a tick happened; no window is updated here.
    m_timerTicked = true;
}

void CVantelEncodeStatusDialog::onAbort(wxCommandEvent&)
{
    // After the job has finished the same button, and Escape through closeOnEscape, serves to
    // close. EndModal is valid only during a modal loop, hence the check.
    if (m_finished) {
        if (IsModal()) {
            EndModal(wxID_OK);
        }
        return;
    }
    // Only the request is noted and the dialog stays open, so the running work has to look at the
    // flag and stop by itself.
    m_abortRequested = true;
}

} // namespace halv
