// The main of the skin and animation tests: wx's GUI when a display exists,
// then the tests.

#include "SkinTestSupport.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/zipstrm.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace skintest {

namespace {
// Set in main before the tests run and constant from then on; it decides both whether drawing
// tests are skipped and whether wx is shut down.
bool ready = false;
}

bool wxReady()
{
    return ready;
}

wxImage solidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height, false);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed save the test is
// marked as failed, yet whatever was written is still returned.
std::string encodeImage(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate)
{
    wxMemoryOutputStream out;
    {
        // Level 0 stores, -1 is the default compression. Latin-1 together with From8BitData keeps
        // entry names byte for byte.
        wxZipOutputStream zip(out, deflate ? -1 : 0, wxConvISO8859_1);
        for (const auto& [name, bytes] : entries) {
            zip.PutNextEntry(wxString::From8BitData(name.data(), name.size()));
            zip.Write(bytes.data(), bytes.size());
        }
        zip.Close();
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string saveScreenshot(const wxImage& image, const std::string& name)
{
    wxFileName::Mkdir(RENDER_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = std::string(RENDER_SCREENSHOTS) + "/" + name;
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

} // namespace skintest

// GoogleTest takes its own flags out of argv before wx sees the rest.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none.
    if (display && *display) {
        wxApp::SetInstance(new wxApp);
        if (wxEntryStart(argc, argv)) {
            wxTheApp->CallOnInit();
            skintest::ready = true;
        }
    }
    // Comes after the start of wx, which may switch to the user's locale; a decimal comma would
    // upset the reading and writing of numbers.
    std::setlocale(LC_NUMERIC, "C");
    // Needed without a display too, since encoding pictures relies on these handlers.
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    if (skintest::ready) {
        wxEntryCleanup();
    }
    return result;
}
