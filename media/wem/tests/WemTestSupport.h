// What the engine's tests share: a plug-in node source over the jux test
// pictures and tone, a recording process listener, the graph XML read back
// as a topology, and encode settings.
#pragma once

#include "JuxTestSupport.h"

#include "vantel/juxstatus/ProcessListener.h"
#include "vantel/juxstatus/StatusImages.h"
#include "wem/EncoderInfo.h"
#include "wem/PluginNodes.h"

#include "orvo/IURI.h"

#include <string>
#include <vector>

namespace wemtest {

// Pictures with frame-numbered colours of the record's size and rate, and a
// tone, each lasting `seconds`.
class CTestNodeSource : public orvo::CObject, public virtual wem::IPluginNodeSource {
public:
    orvo::P<wem::IPluginNode> getAnimationJUXNode(const wem::PluginGraphRecord& graph,
                                                  const wem::PluginShowRecord& show) override;
    orvo::P<wem::IPluginNode> getAudioJUXNode(const wem::PluginGraphRecord& graph,
                                              const wem::PluginSoundRecord& sound) override;
    void setFocusWindow(std::uintptr_t window) override { focusWindow = window; }

    double seconds = 2.0;
    int audioChannels = 2;
    bool failAnimation = false; // port 0
    bool failAudio = false;     // port 0
    int animationCalls = 0;
    int audioCalls = 0;
    int released = 0; // plug-in node objects released
    std::uintptr_t focusWindow = 0;
    wem::PluginShowRecord lastShow;
    wem::PluginSoundRecord lastSound;
    wem::PluginGraphRecord lastGraph;
};

// Installs a source for the test's lifetime.
class ScopedSource {
public:
    ScopedSource();
    ~ScopedSource();
    CTestNodeSource& operator*() const { return *m_source; }
    CTestNodeSource* operator->() const { return m_source.get(); }

private:
    orvo::P<CTestNodeSource> m_source;
    orvo::P<wem::IPluginNodeSource> m_previous;
};

class CRecordingListener : public orvo::CObject, public virtual vantel::juxstatus::IProcessListener {
public:
    void onPosition(JUXNode* node, double time) override;
    std::int32_t onImage(vantel::juxstatus::IImage* image) override;
    bool isAborted() override { return abortAfter >= 0 && int(positions.size()) >= abortAfter; }

    struct Position {
        std::string node;
        double time;
    };
    std::vector<Position> positions;
    std::vector<std::pair<int, int>> imageSizes;
    std::vector<std::uint32_t> imageTicks;
    int abortAfter = -1; // abort once that many positions came
    bool firstPixelSeen = false;
    std::uint8_t firstPixel[4] = {};
};

// The graph as its XML says: node types in order, connections in order as
// "node:port>node:port", and the tables of the named command nodes' ports.
struct Topology {
    std::vector<std::string> nodeTypes;
    std::vector<std::string> connections;
    // "key=value" in order, nested tables as "key={...}".
    std::vector<std::string> table(const std::string& nodeName, int occurrence = 0) const;
    std::string xml;
};
Topology readTopology(JUXGraph* graph);
// The number of elements of a list equal to the value.
int countOf(const std::vector<std::string>& list, const std::string& value);

// The settings the produce command fills for a profile size (no texts).
wem::VideoEncoderInfo videoInfo(int width, int height, int bitrateKbit);
wem::AudioEncoderInfo audioInfo(int bitrateKbit = 128, int sampleRate = 44100, int channels = 2);

bool fileExists(const std::string& path);
// The URI's escaped text.
std::string uriText(const orvo::IURI* uri);
// The names in a folder, sorted.
std::vector<std::string> listFolder(const std::string& path);

} // namespace wemtest
