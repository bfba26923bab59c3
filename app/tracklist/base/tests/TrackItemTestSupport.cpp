/*
 * Builds the material the track item tests work on: paint contexts with a known time-to-pixel
 * mapping, JPEG pictures and short clips. The application object is registered while the program's
 * globals are set up, and its private root holds the folder into which both file writers put their
 * results. Each writer creates that folder on demand and returns the full path.
 */
#include "TrackItemTestSupport.h"

#include "testsupport/AppEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>

namespace itemtest {

namespace {

// The application object over the built data tree in private user folders.
testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .skin = true});

// The folder of the files the tests make, below the private folder.
std::filesystem::path filesFolder()
{
    const std::filesystem::path folder = environment->root() / "files";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

halv::CDynamicRowListBoxPaintContext context(double pixelsPerSecond, double offset)
{
    halv::CDynamicRowListBoxPaintContext result;
    result.matrix =
        graphics::CTransformMatrix::product(graphics::CTransformMatrix::translation(offset, 0),
                                            graphics::CTransformMatrix::scaling(pixelsPerSecond, 1));
    result.rowArea = wxRect(0, 0, 1000, 200);
    result.visibleStart = 0;
    result.visibleEnd = 1000;
    return result;
}

std::string writeJpeg(const std::string& name, int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.SetRGB(x, y, static_cast<unsigned char>(x * 255 / width), 90,
                         static_cast<unsigned char>(y * 255 / height));
        }
    }
    const std::string path = (filesFolder() / name).string();
    // The type is given outright, so the bytes are JPEG whatever extension the name has. A failed
    // save marks the test as failed, but the path is still returned.
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_JPEG));
    return path;
}

std::string makeClip(const std::string& name)
{
    const std::string path = (filesFolder() / name).string();
    // A clip of this name made earlier in the run is reused.
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25 -t 2 "
                                "-c:v mpeg4 -q:v 2 '" +
                                path + "' </dev/null";
    // A zero exit status alone is not enough; the file must exist too.
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path)) {
        return std::string();
    }
    return path;
}

} // namespace itemtest
