// What the encode windows' tests share: the application object over the
// built data tree in a private environment with a recording log, a show of
// solid-colour pictures for the encoding engine, and an encode made the way
// the produce command makes it.
#pragma once

#include "halv/VantelEncodeProcess.h"
#include "wem/Engine.h"
#include "wem/PluginNodes.h"

#include "JuxTestSupport.h"
#include "testsupport/TempDir.h"

#include "orvo/IURI.h"
#include "wxutil/LogManager.h"

#include <string>
#include <vector>

namespace dialogtest {

class CRecordingLog : public orvo::CObject, public virtual wxutil::ILogManager {
public:
    void logInfo(const wxString& category, const wxString& text) override { lines.push_back(text); }
    void logError(const wxString& category, const wxString& text) override
    {
        lines.push_back("Exception: " + text);
    }
    void log(const wxString& category, const wxString& text) override { lines.push_back(text); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }
    bool contains(const wxString& line) const;

    std::vector<wxString> lines;
};

// The log the application object writes to during the tests.
CRecordingLog& log();
// The environment's private home folder (HOME points there).
std::string home();

// Pictures of one colour (B, G, R) and a tone, lasting `seconds`.
class CSolidShowSource : public orvo::CObject, public virtual wem::IPluginNodeSource {
public:
    CSolidShowSource(std::uint8_t blue, std::uint8_t green, std::uint8_t red, double seconds);
    orvo::P<wem::IPluginNode> getAnimationJUXNode(const wem::PluginGraphRecord& graph,
                                                  const wem::PluginShowRecord& show) override;
    orvo::P<wem::IPluginNode> getAudioJUXNode(const wem::PluginGraphRecord& graph,
                                              const wem::PluginSoundRecord& sound) override;
    void setFocusWindow(std::uintptr_t) override {}

private:
    std::uint8_t m_bgr[3];
    double m_seconds;
    testsupport::TempDir m_dir;
    int m_calls = 0;
};

// Installs a source for its lifetime.
class ScopedSource {
public:
    explicit ScopedSource(wem::IPluginNodeSource* source);
    ~ScopedSource();

private:
    orvo::P<wem::IPluginNodeSource> m_previous;
};

// A Windows Media encode of 320 x 240 at 25 frames per second through the
// factory, with the process listener of the status dialog.
struct Encode {
    Encode(const std::string& target, bool twoPass, halv::CEncodeStatusDialog* dialog, double seconds,
           const std::string& infile = "<infile/>", const std::string& filterBaseUri = {},
           const std::string& animationBaseUri = {});

    juxtest::Context context;
    orvo::P<orvo::IURI> target;
    orvo::P<halv::CVantelEncodeProcess> process;
    orvo::P<wem::IGraphBuilder> builder;
    orvo::P<wem::IEncoder> encoder;
    std::string infile;
    std::string filterBaseUri;
    std::string animationBaseUri;
};

orvo::P<orvo::IURI> fileUri(const std::string& path);

} // namespace dialogtest
