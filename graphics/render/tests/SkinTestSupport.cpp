// What the skin and animation tests share: pictures, zips, files,
// screenshots.

#include "SkinTestSupport.h"

#include "testsupport/WxTestMain.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/zipstrm.h>

#include <fstream>
#include <sstream>

namespace skintest {

// Hands on the flag of the shared test main, so REQUIRE_DISPLAY depends on that main having
// started wx before the tests run.
bool wxReady()
{
    return testsupport::wxStarted();
}

wxImage solidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    // The memory isn't cleared first, as SetRGB then fills every pixel.
    wxImage image(width, height, false);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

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
        // The block and Close finish the archive, whose directory is written last, before the
        // bytes are copied out.
        wxZipOutputStream zip(out, deflate ? -1 : 0, wxConvISO8859_1);
        for (const auto& [name, bytes] : entries) {
            // Each byte of the name becomes one character and returns as the same byte, so names
            // that aren't valid UTF-8 can be tested.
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
    // Binary mode keeps line-end bytes as they are. An existing file is replaced; the folder must
    // already exist.
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string saveScreenshot(const wxImage& image, const std::string& name)
{
    // Creates missing parent folders too and accepts one that is already there.
    wxFileName::Mkdir(RENDER_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = std::string(RENDER_SCREENSHOTS) + "/" + name;
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

} // namespace skintest
