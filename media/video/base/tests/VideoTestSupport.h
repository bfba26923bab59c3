// What the video reader's tests share: registered services with a settable
// display and media information, clips made with the FFmpeg tool whose
// frame n is coloured with juxtest::frameColour(n), and reading a frame
// number back from a bitmap.
#pragma once

#include "halv/JUXVideo.h"
#include "halv/JUXVideoManager.h"
#include "halv/JUXVideoServices.h"

#include <mutex>
#include <string>
#include <vector>

class wxBitmap;

namespace videotest {

// Registered while it lives.
class FakeServices : public halv::IJUXVideoServices {
public:
    explicit FakeServices(halv::CJUXVideoManager::Clock clock = nullptr);
    ~FakeServices();

    halv::JUXVideoDisplay queryDisplay() override { return display; }
    bool readMediaInfo(const wxString& storedText, halv::JUXVideoMedia& out) override;
    orvo::P<halv::CJUXVideoManager> getVideoManager() override { return manager; }
    void logError(const wxString& text) override;

    std::vector<wxString> errors() const;
    std::vector<wxString> askedFor() const;

    halv::JUXVideoDisplay display{720, 1.81};
    bool hasMedia = true;
    halv::JUXVideoMedia media{"kvo.avdecoder", "kvo_avdecoder.dll"};
    orvo::P<halv::CJUXVideoManager> manager;

private:
    mutable std::mutex m_mutex;
    std::vector<wxString> m_errors;
    std::vector<wxString> m_asked;
};

// The FFmpeg tool's arguments after the source; the clip is made once per
// name in a folder that lives for the run. Empty when it cannot be made.
struct ClipSpec {
    std::string name; // file name, e.g. "25fps.mp4"
    std::string rate = "25";
    double seconds = 10.0;
    std::vector<std::string> codecArgs = {"-c:v", "mpeg4", "-q:v", "2", "-g", "25", "-bf", "2"};
    std::string extraFilter;              // appended to the source's filter chain
    std::vector<std::string> extraInputs; // further inputs after the source
    int width = 160;
    int height = 120;
};
const std::string& clip(const ClipSpec& spec);
bool haveFfmpeg();
// A file with these bytes in the run's folder.
std::string writeFile(const std::string& name, const std::string& bytes);

// The frame number coded in the bitmap's centre, -1 when none.
int frameNumber(const wxBitmap& bitmap);
// Red, green and blue at a point.
void pixel(const wxBitmap& bitmap, int x, int y, int& r, int& g, int& b);

} // namespace videotest
