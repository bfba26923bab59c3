// A wx application around the application object's tests: its help
// windows, dialogs and bitmaps need one, and a display (Xvfb in CI). With
// "--child-role NAME" it runs one role of the program in a child process.

#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstring>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        // wx's messages go to stderr: a message box would wait for a user.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "wx could not start: no display?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--child-role") == 0) {
        result = testsupport::runChildRole(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    } else {
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
