/*
 * FakeServices registers itself when built and clears the registration when destroyed, so tests
 * keep one alive at a time. Clips come from running ffmpeg on a colour-number source and are
 * cached by name, and frameNumber turns a bitmap's centre pixel back into the number. Clips and
 * written files share one temporary folder, so their names must differ.
 */
#include "VideoTestSupport.h"

#include "JuxTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include <fstream>
#include <map>

namespace videotest {

FakeServices::FakeServices(halv::CJUXVideoManager::Clock clock)
    : manager(orvo::createObject<halv::CJUXVideoManager>(clock))
{
    // Done in the body, when the manager and the other members already exist for a caller to use.
    halv::setJUXVideoServices(this);
}

FakeServices::~FakeServices()
{
    halv::setJUXVideoServices(nullptr);
}

bool FakeServices::readMediaInfo(const wxString& storedText, halv::JUXVideoMedia& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the answer is chosen, so refused requests are listed too.
    m_asked.push_back(storedText);
    if (hasMedia)
        out = media;
    return hasMedia;
}

void FakeServices::logError(const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errors.push_back(text);
}

std::vector<wxString> FakeServices::errors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

std::vector<wxString> FakeServices::askedFor() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_asked;
}

namespace {

testsupport::TempDir& folder()
{
    static testsupport::TempDir dir;
    return dir;
}

} // namespace

bool haveFfmpeg()
{
    static const bool have = juxtest::haveTool("ffmpeg");
    return have;
}

// The name alone is the key: a second spec with the same name but other settings gets the first
// clip.
const std::string& clip(const ClipSpec& spec)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(spec.name);
    if (it != made.end())
        return it->second;
    // The entry exists, empty, before ffmpeg runs, so a failure is remembered and not retried. Map
    // references survive later insertions, so the returned one stays valid after the lock is
    // released.
    std::string& path = made[spec.name];
    if (!haveFfmpeg())
        return path;
    const std::string p = folder().file(spec.name);
    const juxtest::ColourNumberArgs source =
        juxtest::colourNumberArgs(spec.width, spec.height, spec.rate, spec.seconds, spec.extraFilter);
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
    args.insert(args.end(), source.input.begin(), source.input.end());
    // Further inputs go before the output options, because ffmpeg applies options to the file that
    // follows them.
    args.insert(args.end(), spec.extraInputs.begin(), spec.extraInputs.end());
    args.insert(args.end(), source.output.begin(), source.output.end());
    args.insert(args.end(), spec.codecArgs.begin(), spec.codecArgs.end());
    args.insert(args.end(), {"-pix_fmt", "yuv420p", p});
    const juxtest::ToolResult result = juxtest::runTool(args);
    if (result.rc == 0)
        path = p;
    else
        ADD_FAILURE() << "ffmpeg failed for " << spec.name << ": " << result.err;
    return path;
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string p = folder().file(name);
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
}

void pixel(const wxBitmap& bitmap, int x, int y, int& r, int& g, int& b)
{
    const wxImage image = bitmap.ConvertToImage();
    r = image.GetRed(x, y);
    g = image.GetGreen(x, y);
    b = image.GetBlue(x, y);
}

int frameNumber(const wxBitmap& bitmap)
{
    int r = 0, g = 0, b = 0;
    pixel(bitmap, bitmap.GetWidth() / 2, bitmap.GetHeight() / 2, r, g, b);
    return juxtest::frameFromColour(uint8_t(b), uint8_t(g), uint8_t(r));
}

} // namespace videotest
