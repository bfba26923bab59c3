// The peer of bench/start_time.sh: the least wx program that shows a frame.
// It writes "show the mainframe" to standard error when the frame is shown
// and ends when it is closed.

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>

namespace {

class MinimalApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "minimal", wxDefaultPosition, wxSize(1000, 720));
        frame->Show();
        std::fputs("show the mainframe\n", stderr);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(MinimalApp);
