// The drawing tests need a display: wx is started as a GUI application once
// for the whole run; without DISPLAY every test that draws is skipped.

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <clocale>
#include <cstdlib>

namespace rendertest {

bool wxReady = false;

bool saveScreenshot(const wxImage& image, const wxString& name)
{
    wxFileName::Mkdir(RENDER_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return image.SaveFile(wxString(RENDER_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG);
}

} // namespace rendertest

namespace {

// A wx assertion fails the test that ran into it instead of opening a dialog.
void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion " << condition.utf8_str().data() << " in " << function.utf8_str().data() << ": "
        << message.utf8_str().data();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnAssert);
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        wxApp::SetInstance(new wxApp);
        if (wxEntryStart(argc, argv)) {
            wxTheApp->CallOnInit();
            rendertest::wxReady = true;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    if (rendertest::wxReady) {
        wxEntryCleanup();
    }
    return result;
}
