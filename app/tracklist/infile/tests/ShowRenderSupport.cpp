/*
 * Moves infile text to pixels and back for the render tests. encode turns an infile text into a
 * movie file with the program's graph builder, and decode has ffmpeg unpack such a file into raw
 * BGRA frames in memory. A test compares those frames through Frames::difference or turns one into
 * an image with imageOf. The picture size is not taken from the movie, so the same width and
 * height have to go to encode, decode and imageOf.
 */
#include "ShowRenderSupport.h"

#include "JuxTestSupport.h"

#include "halv/HalvernApp.h"
#include "orvo/URI.h"
#include "wem/GraphBuilder.h"
#include "wem/GraphBuilderFactory.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>

namespace rendertest {

// All four bytes of a pixel count, alpha included. The loop runs over the first picture's length,
// so both must have the same size, as pictures from one decode call do. An index past the last
// frame throws from at().
double Frames::difference(std::size_t a, std::size_t b) const
{
    const auto& x = pictures.at(a);
    const auto& y = pictures.at(b);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += std::abs(int(x[i]) - int(y[i]));
    return sum / double(x.size());
}

Frames decode(const std::string& path, int width, int height, const std::vector<int>& only)
{
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0"};
    // For {37, 87} the filter becomes select='eq(n,37)+eq(n,87)'. The quotes keep the commas from
    // being read as separators between filters.
    if (!only.empty()) {
        std::string select = "select='";
        for (std::size_t i = 0; i < only.size(); ++i)
            select += (i ? "+eq(n," : "eq(n,") + std::to_string(only[i]) + ")";
        command.insert(command.end(), {"-vf", select + "'"});
    }
    // Passthrough keeps ffmpeg from repeating frames to fill the gaps that select leaves in the
    // timestamps.
    command.insert(command.end(), {"-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    const juxtest::ToolResult r = juxtest::runTool(command);
    Frames frames;
    const std::size_t bytes = std::size_t(width) * height * 4;
    // Only whole frames are taken and a cut-off rest is dropped. No output gives no pictures, so
    // callers check the count.
    for (std::size_t at = 0; at + bytes <= r.out.size(); at += bytes)
        frames.pictures.emplace_back(r.out.begin() + std::ptrdiff_t(at),
                                     r.out.begin() + std::ptrdiff_t(at + bytes));
    return frames;
}

namespace {

std::string folderUri(const wxFileName& folder)
{
    return juxtest::fileUri(std::string(folder.GetPath().utf8_str()));
}

} // namespace

bool encode(const std::string& infile, const std::string& target, int width, int height)
{
    juxtest::Context context;
    const orvo::P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context, 0);
    const std::string targetUri = juxtest::fileUri(target);
    const orvo::P<orvo::IURI> out =
        orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(targetUri.data(), int(targetUri.size())));
    orvo::P<wem::IGraphBuilder> builder;
    factory->createWmfGraphBuilder(builder, false, out.get(), false);
    wem::VideoEncoderInfo video;
    video.width = width;
    video.height = height;
    video.bitrate = 6000 * 1024;
    video.minBitrate = video.bitrate;
    video.maxBitrate = video.bitrate * 2;
    video.frameRateNum = 25;
    video.frameRateDen = 1;
    // The encoder info holds bare pointers, so infile, filters and animations have to outlive
    // build and run.
    video.infile = infile.c_str();
    video.baseUri = "file:///C:/";
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    const std::string filters = folderUri(app->getFilterFolder());
    const std::string animations = folderUri(app->getAnimationsFolder());
    video.filterBaseUri = filters.c_str();
    video.animationBaseUri = animations.c_str();
    orvo::P<wem::IEncoder> encoder;
    builder->build(encoder, {video}, {}, 0);
    return encoder->run(nullptr);
}

wxFileName writePicture(const std::filesystem::path& folder, const char* name, unsigned char r,
                        unsigned char g, unsigned char b)
{
    // Darker to the left, so a moving window shows.
    wxImage image(640, 360);
    // One column at a time: a red of 200 runs from about 60 at x = 0 to 200 at x = 639.
    for (int x = 0; x < 640; ++x) {
        const double shade = 0.3 + 0.7 * x / 639.0;
        image.SetRGB(wxRect(x, 0, 1, 360), static_cast<unsigned char>(r * shade),
                     static_cast<unsigned char>(g * shade), static_cast<unsigned char>(b * shade));
    }
    const wxString path = wxString::FromUTF8((folder / name).string());
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return wxFileName(path);
}

wxImage imageOf(const std::vector<std::uint8_t>& bgra, int width, int height)
{
    wxImage image(width, height);
    unsigned char* rgb = image.GetData();
    // Swaps blue and red and drops alpha; bgra must hold width * height * 4 bytes.
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        rgb[i * 3] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4];
    }
    return image;
}

} // namespace rendertest
