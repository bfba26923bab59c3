// The pictures-and-frames tests. Those that make wx bitmaps need a display
// (scripts/test starts Xvfb); the others run without one.

#include "PictureTestMain.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <clocale>
#include <cstdlib>

bool pictureTestsHaveDisplay = false;

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        wxApp::SetInstance(new wxApp);
        if (wxEntryStart(argc, argv)) {
            wxTheApp->CallOnInit();
            pictureTestsHaveDisplay = true;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    wxInitAllImageHandlers();
    int result = RUN_ALL_TESTS();
    if (pictureTestsHaveDisplay) {
        wxEntryCleanup();
    }
    return result;
}
