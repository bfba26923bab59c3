/*
 * Draws a push button from a normal, a hover and a pressed picture with a wrapped label, and turns
 * mouse events into wxEVT_BUTTON. onMouse keeps the hover flag and the press count by which
 * onPaint chooses the picture; layout, run on creation and on each size event, works out where the
 * label starts. With animation on, a worker thread moves a level between 0 and 1, while the GUI
 * thread sets the direction and reads the level to fade the hover picture. One lock guards level
 * and step.
 */
#include "graphics/components/BitmapButton.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/textwrapper.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace graphics::components {

namespace {

// Joins the lines that the wrapper reports one by one into a single string with newlines between
// them.
class CLineCollector : public wxTextWrapper {
public:
    wxString text;

protected:
    void OnOutputLine(const wxString& line) override { text += line; }
    void OnNewLine() override { text += "\n"; }
};

} // namespace

// A joinable thread does not delete itself: its owner has to wait for it and then free the object,
// as setAnimated does.
CBitmapButton::CButtonAnimator::CButtonAnimator(CBitmapButton* button)
    : wxThread(wxTHREAD_JOINABLE), m_button(button)
{
}

double CBitmapButton::CButtonAnimator::getLevel() const
{
    wxCriticalSectionLocker lock(m_lock);
    return m_level;
}

void CBitmapButton::CButtonAnimator::setStep(double step)
{
    wxCriticalSectionLocker lock(m_lock);
    m_step = step;
}

// Moves the fade by one step; true asks for a repaint. Reaching an end clears the step but still
// answers true, so the final level is painted and the next call reports idle. When the step
// changes sign at level 0.4, the fade turns back from 0.4 without a jump.
bool CBitmapButton::CButtonAnimator::advance()
{
    wxCriticalSectionLocker lock(m_lock);
    if (m_step == 0) {
        return false;
    }
    m_level += m_step;
    if (m_level >= 1) {
        m_level = 1;
        m_step = 0;
    } else if (m_level <= 0) {
        m_level = 0;
        m_step = 0;
    }
    return true;
}

wxThread::ExitCode CBitmapButton::CButtonAnimator::Entry()
{
    while (!TestDestroy()) {
        if (advance()) {
            // The GUI thread repaints; the button joins this thread before it
            // goes, which drops what is still queued.
            CBitmapButton* button = m_button;
            button->CallAfter([button] { button->Refresh(true); });
            // With steps of 0.1, a pause of 20 ms makes a full fade last about 0.2 s. The idle
            // branch looks for a new step every 50 ms.
            Sleep(20);
        } else {
            Sleep(50);
        }
    }
    return nullptr;
}

CBitmapButton::CBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& normal,
                             const wxBitmap& hover, const wxBitmap& pressed, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
{
    Create(parent, id, label, normal, hover, pressed, pos, size, style, validator, name);
}

CBitmapButton::~CBitmapButton()
{
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture.
    if (HasCapture()) {
        ReleaseMouse();
    }
    setAnimated(false);
}

bool CBitmapButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& normal,
                           const wxBitmap& hover, const wxBitmap& pressed, const wxPoint& pos,
                           const wxSize& size, long, const wxValidator& validator, const wxString& name)
{
    // The wxAutoBufferedPaintDC in onPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_label = label;
    if (normal.IsOk()) {
        m_normal = normal;
        // The disabled picture is the normal one at half brightness: 200 becomes 100 and 255
        // becomes 127. Only the RGB bytes are halved; an alpha channel is stored apart and stays.
        wxImage image = normal.ConvertToImage();
        unsigned char* rgb = image.GetData();
        const std::size_t count = std::size_t(image.GetWidth()) * image.GetHeight() * 3;
        for (std::size_t i = 0; i < count; ++i) {
            rgb[i] = static_cast<unsigned char>(rgb[i] / 2);
        }
        m_disabled = wxBitmap(image);
    }
    if (hover.IsOk()) {
        m_hoverBitmap = hover;
    }
    if (pressed.IsOk()) {
        m_pressed = pressed;
    }
    m_centerPicture = false;
    m_textHeight = 0;
    if (!wxControl::Create(parent, id, pos, size, wxCLIP_CHILDREN | wxBORDER_NONE, validator, name)) {
        return false;
    }
    SetBackgroundColour(parent->GetBackgroundColour());
    SetForegroundColour(parent->GetForegroundColour());
    SetFont(parent->GetFont());
    Bind(wxEVT_PAINT, &CBitmapButton::onPaint, this);
    Bind(wxEVT_SIZE, &CBitmapButton::onSize, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                      wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                      wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL}) {
        Bind(type, &CBitmapButton::onMouse, this);
    }
    layout();
    Refresh(false);
    return true;
}

// Asking for the state already in force changes nothing and answers wxTHREAD_NO_ERROR. If the
// thread cannot be created or started, the animator is discarded again, and onPaint switches
// between the pictures without a fade.
wxThreadError CBitmapButton::setAnimated(bool on)
{
    if (on) {
        if (m_animator) {
            return wxTHREAD_NO_ERROR;
        }
        m_animator = new CButtonAnimator(this);
        wxThreadError error = m_animator->Create();
        if (error == wxTHREAD_NO_ERROR) {
            error = m_animator->Run();
        }
        if (error != wxTHREAD_NO_ERROR) {
            delete m_animator;
            m_animator = nullptr;
        }
        return error;
    }
    if (!m_animator) {
        return wxTHREAD_NO_ERROR;
    }
    // Delete makes TestDestroy answer true and blocks until Entry has returned; only then may the
    // object be freed. The caller may wait for the rest of a sleep, up to about 50 ms.
    const wxThreadError error = m_animator->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    delete m_animator;
    m_animator = nullptr;
    return error;
}

bool CBitmapButton::Enable(bool enable)
{
    const bool changed = wxControl::Enable(enable);
    if (changed) {
        Refresh(true);
    }
    return changed;
}

wxString CBitmapButton::wrapLabel(int width) const
{
    CLineCollector wrapper;
    wrapper.Wrap(const_cast<CBitmapButton*>(this), m_label, width);
    return wrapper.text;
}

void CBitmapButton::layout()
{
    const wxSize size = GetSize();
    if (!m_label.empty()) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetMultiLineTextExtent(wrapLabel(size.x - 8));
        m_textHeight = extent.y;
    } else {
        m_textHeight = 0;
    }
    int content = m_textHeight;
    if (m_normal.IsOk()) {
        content += m_normal.GetHeight();
        if (!m_label.empty()) {
            content += m_spacing.y;
        }
    }
    // Centres the block of picture, gap and label, then steps over picture and gap to the label's
    // top. With height 100, picture 48, gap 4 and text 16 the block is 68 high and starts at 16,
    // so the label starts at 68.
    int y = size.y / 2 - content / 2;
    if (m_normal.IsOk()) {
        y += m_normal.GetHeight() + m_spacing.y;
    }
    if (!m_label.empty()) {
        m_textPosition = wxPoint(0, y);
    }
}

// The label is wrapped to the present width, so the best height depends on how wide the button
// already is. The heights of picture and label add up, with the gap only when both exist; the
// wider of the two sets the width.
wxSize CBitmapButton::DoGetBestSize() const
{
    wxSize picture(0, 0);
    if (m_normal.IsOk()) {
        picture = wxSize(m_normal.GetWidth() + 2 * m_spacing.x, m_normal.GetHeight());
    }
    wxSize text(0, 0);
    if (!m_label.empty()) {
        wxClientDC dc(const_cast<CBitmapButton*>(this));
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetMultiLineTextExtent(wrapLabel(GetSize().x - 8));
        text = wxSize(extent.x + 2 * m_margins.x, extent.y);
    }
    int height = picture.y + text.y;
    if (m_normal.IsOk() && !m_label.empty()) {
        height += m_spacing.y;
    }
    if (height < 1) {
        height = 0;
    }
    return wxSize(std::max(picture.x, text.x), height);
}

// Limits each pixel's alpha to the level: at 0.5 the limit is 127, so opaque pixels become half
// transparent while fainter ones keep their alpha. A picture without an alpha channel comes back
// unchanged at every level.
wxBitmap CBitmapButton::fadedHover(double level) const
{
    const int a = std::clamp(int(level * 255), 0, 255);
    wxImage image = m_hoverBitmap.ConvertToImage();
    if (!image.HasAlpha()) {
        return m_hoverBitmap;
    }
    unsigned char* alpha = image.GetAlpha();
    const std::size_t count = std::size_t(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < count; ++i) {
        alpha[i] = static_cast<unsigned char>(std::min<int>(alpha[i], a));
    }
    return wxBitmap(image);
}

void CBitmapButton::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetSize();
    const wxColour background = GetBackgroundColour();
    dc.SetPen(wxPen(background, 1));
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(0, 0, size.x, size.y);
    // Unless all three pictures are valid, only the background is painted, without the label.
    if (!m_pressed.IsOk() || !m_hoverBitmap.IsOk() || !m_normal.IsOk()) {
        return;
    }
    wxPoint at(0, 0);
    if (m_centerPicture) {
        at = wxPoint((size.x - m_normal.GetWidth()) / 2, (size.y - m_textHeight - m_normal.GetHeight()) / 2);
    }
    if (m_pressCount != 0) {
        dc.DrawBitmap(m_pressed, at, true);
    } else if (m_animator) {
        // The normal picture lies beneath, so that it shows through as far as the hover picture is
        // faded.
        dc.DrawBitmap(m_normal, at, true);
        dc.DrawBitmap(fadedHover(m_animator->getLevel()), at, true);
    } else {
        dc.DrawBitmap(m_hover ? m_hoverBitmap : m_normal, at, true);
    }
    wxColour textColour = GetForegroundColour();
    if (!IsEnabled()) {
        if (m_disabled.IsOk()) {
            dc.DrawBitmap(m_disabled, at, true);
        }
        textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    }
    if (m_label.empty()) {
        return;
    }
    dc.SetFont(GetFont());
    dc.SetTextBackground(background);
    dc.SetTextForeground(textColour);
    const wxString wrapped = wrapLabel(size.x - 8);
    // The average height of a line, empty ones counted: three lines of 48 pixels in total give 16.
    // The lower bound of 1 keeps the division valid when there are no tokens.
    const int lineHeight =
        dc.GetMultiLineTextExtent(wrapped).y /
        std::max<int>(1, int(wxStringTokenize(wrapped, "\n", wxTOKEN_RET_EMPTY_ALL).size()));
    int y = m_textPosition.y;
    for (const wxString& line : wxStringTokenize(wrapped, "\n", wxTOKEN_STRTOK)) {
        const int width = dc.GetTextExtent(line).x;
        dc.DrawText(line, (size.x - width) / 2, y);
        y += lineHeight;
    }
}

void CBitmapButton::emitClick()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    click.SetExtraLong(long(wxEVT_LEFT_UP));
    GetEventHandler()->ProcessEvent(click);
}

// A press captures the mouse, so the release arrives even outside the button. Dragging out with
// the button held lowers the count from 1 to 0, which shows the button unpressed, and dragging
// back in raises it again. The second press of a double click arrives as its own event type and is
// counted like a first one.
void CBitmapButton::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        if (!HasCapture()) {
            CaptureMouse();
        }
        ++m_pressCount;
        Refresh(false);
    } else if (type == wxEVT_LEFT_DCLICK) {
        ++m_pressCount;
        Refresh(false);
    } else if (type == wxEVT_LEFT_UP) {
        if (HasCapture()) {
            ReleaseMouse();
        }
        m_pressCount = 0;
        Refresh(false);
        // A release outside the button cancels the click. The click is sent last, because its
        // handler runs at once and should find the capture released and the press count at 0.
        if (wxRect(GetSize()).Contains(event.GetPosition())) {
            emitClick();
        }
    } else if (type == wxEVT_ENTER_WINDOW) {
        if (m_animator) {
            m_animator->setStep(0.1);
        }
        m_hover = true;
        if (event.LeftIsDown() && HasCapture()) {
            ++m_pressCount;
        }
        SetCursor(wxCursor(wxCURSOR_HAND));
        Refresh(false);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        if (m_animator) {
            m_animator->setStep(-0.1);
        }
        m_hover = false;
        if (event.LeftIsDown() && HasCapture()) {
            --m_pressCount;
        }
        SetCursor(wxCursor(wxCURSOR_ARROW));
        Refresh(false);
    }
}

void CBitmapButton::onSize(wxSizeEvent& event)
{
    // The wrapping depends on the width, so a new size can change the label's height and position.
    layout();
    Refresh(false);
    event.Skip();
}

} // namespace graphics::components
