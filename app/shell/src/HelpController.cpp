/*
 * Builds the HTML help frame and prepares it once, on its way to becoming visible. The controller
 * creates the frame through CreateHelpFrame; the frame's Show override then does the layout and
 * placement before handing over to the base class.
 */
#include "HelpController.h"

#include "halv/AppHelpers.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/html/helpfrm.h>

#include <functional>

namespace halv {

namespace {

class CHelpFrame : public wxHtmlHelpFrame {
public:
    explicit CHelpFrame(wxHtmlHelpData* data) : wxHtmlHelpFrame(data) {}

    bool Show(bool show = true) override
    {
        // The flag stays set after the frame is hidden, so showing it again does not centre it
        // anew over a place the user chose.
        if (show && !IsShown() && !m_shownBefore) {
            m_shownBefore = true;
            prepareFirstShow();
        }
        return wxHtmlHelpFrame::Show(show);
    }

private:
    void prepareFirstShow()
    {
        Layout();
        // Each book page gets the book's client size directly, hidden pages included; the
        // recursion then reaches books nested inside other windows.
        const std::function<void(wxWindow*)> layOutPages = [&](wxWindow* window) {
            if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
                for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
                    wxWindow* page = book->GetPage(i);
                    page->SetSize(book->GetClientSize());
                    page->Layout();
                }
            }
            for (wxWindow* child : window->GetChildren()) {
                layOutPages(child);
            }
        };
        layOutPages(this);
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (main && main != this && main->IsShown()) {
            centerWindowOver(main, this);
        }
    }

    bool m_shownBefore = false;
};

} // namespace

wxHtmlHelpFrame* CHelpController::CreateHelpFrame(wxHtmlHelpData* data)
{
    // The constructor only takes the data; the window itself comes from Create, by which time the
    // controller is already set.
    auto* frame = new CHelpFrame(data);
    frame->SetController(this);
    frame->Create(m_parentWindow, wxID_HTML_HELPFRAME, wxEmptyString, m_FrameStyle, m_Config, m_ConfigRoot);
    return frame;
}

} // namespace halv
