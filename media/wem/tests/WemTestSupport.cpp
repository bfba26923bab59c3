/*
 * Feeds encoding graphs with synthetic pictures and tones, records the callbacks of a run and
 * turns a finished graph into plain strings that a test can compare. A ScopedSource registers a
 * CTestNodeSource; a request to it adds a source to the caller's graph and hands back a node
 * carrying the output port. That node also holds the CTestNodeSource, so its release can be
 * counted there. readTopology parses the graph's XML into node types and connections and keeps the
 * text, which Topology::table parses again when a test asks for one node's table.
 */
#include "WemTestSupport.h"

#include "wem/JuxHandle.h"

#include "orvo/IString.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wemtest {

namespace {

class CTestNode : public orvo::CObject, public virtual wem::IPluginNode {
public:
    CTestNode(std::uint64_t port, CTestNodeSource* source) : m_port(port), m_source(source) {}
    // The body runs before m_source is destroyed, so the count still reaches a source that this
    // node may be the last to hold.
    ~CTestNode() override { ++m_source->released; }
    std::uint64_t getOutputPort() const override { return m_port; }

private:
    std::uint64_t m_port;
    orvo::P<CTestNodeSource> m_source;
};

} // namespace

orvo::P<wem::IPluginNode> CTestNodeSource::getAnimationJUXNode(const wem::PluginGraphRecord& graph,
                                                               const wem::PluginShowRecord& show)
{
    // The records and the call count are updated before failAnimation is looked at, so a test can
    // inspect a refused request too.
    lastGraph = graph;
    lastShow = show;
    std::string name = "testvideo." + std::to_string(animationCalls++);
    std::uint64_t port = 0;
    if (!failAnimation) {
        juxtest::VideoSourceSpec spec;
        spec.width = show.width;
        spec.height = show.height;
        spec.rateNum = show.frameRateNum;
        spec.rateDen = show.frameRateDen;
        // With the default 2 seconds at 30000/1001 this is 59.94, rounded to 60 frames. The floor
        // of 1 keeps a zero denominator from dividing by zero.
        spec.frames = int(std::lround(seconds * show.frameRateNum / std::max(1, show.frameRateDen)));
        port = juxtest::addVideoSource(graph.graph, spec, name.c_str());
    }
    // A failure is a node whose port is 0, not a null pointer, so callers have to look at the
    // port.
    return orvo::createObject<CTestNode>(port, this);
}

orvo::P<wem::IPluginNode> CTestNodeSource::getAudioJUXNode(const wem::PluginGraphRecord& graph,
                                                           const wem::PluginSoundRecord& sound)
{
    lastGraph = graph;
    lastSound = sound;
    std::string name = "testtone." + std::to_string(audioCalls++);
    std::uint64_t port = 0;
    if (!failAudio) {
        juxtest::ToneSourceSpec spec;
        spec.sampleRate = sound.sampleRate;
        // The channel count comes from the test's own setting, while the sample rate follows the
        // record.
        spec.channels = audioChannels;
        spec.seconds = seconds;
        port = juxtest::addToneSource(graph.graph, spec, name.c_str());
    }
    return orvo::createObject<CTestNode>(port, this);
}

ScopedSource::ScopedSource() : m_source(orvo::createObject<CTestNodeSource>())
{
    // The replaced source is kept so that scopes can nest; they must end in reverse order, or an
    // older source is put back too early.
    m_previous = wem::setPluginNodeSource(m_source.get());
}

ScopedSource::~ScopedSource()
{
    wem::setPluginNodeSource(m_previous.get());
}

void CRecordingListener::onPosition(JUXNode* node, double time)
{
    const char* name = jux_nodeGetName(node);
    // A std::string cannot be built from null, so an unnamed node is stored as an empty name. The
    // length of this list also drives isAborted: with abortAfter at 3 it turns true once the third
    // position is in.
    positions.push_back({name ? name : "", time});
}

std::int32_t CRecordingListener::onImage(vantel::juxstatus::IImage* image)
{
    imageSizes.emplace_back(image->getWidth(), image->getHeight());
    // A zero per image keeps this list as long as imageSizes.
    imageTicks.push_back(0);
    auto* rgb = dynamic_cast<vantel::juxstatus::IRGBImage*>(image);
    // An image of another kind, without data or with an empty side leaves firstPixelSeen unset, so
    // a later one can still supply the four bytes.
    if (rgb && !firstPixelSeen && rgb->getData() && image->getWidth() > 0 && image->getHeight() > 0) {
        std::copy(rgb->getData(), rgb->getData() + 4, firstPixel);
        firstPixelSeen = true;
    }
    return 1;
}

namespace {

// Appends one string per entry and recurses into nested tables: a=1 followed by b holding c=2 and
// d=3 gives "a=1" and "b={c=2,d=3}". A null table adds nothing, and a nested table takes
// precedence over a value attribute.
void flattenTable(const TiXmlElement* table, std::vector<std::string>& out)
{
    for (const TiXmlElement* e = table ? table->FirstChildElement("entry") : nullptr; e;
         e = e->NextSiblingElement("entry")) {
        std::string key = e->Attribute("key") ? e->Attribute("key") : "";
        if (const TiXmlElement* nested = e->FirstChildElement("table")) {
            std::vector<std::string> inner;
            flattenTable(nested, inner);
            std::string joined;
            for (const auto& s : inner) {
                // An inner string has at least its "=", so joined is empty only before the first
                // one and no comma gets lost.
                joined += (joined.empty() ? "" : ",") + s;
            }
            out.push_back(key + "={" + joined + "}");
        } else {
            out.push_back(key + "=" + (e->Attribute("value") ? e->Attribute("value") : ""));
        }
    }
}

} // namespace

Topology readTopology(JUXGraph* graph)
{
    Topology t;
    wem::JuxHandle<JUXString> xml(jux_graphToXMLString(graph));
    t.xml = jux_stringGetValue(xml);
    TiXmlDocument doc;
    doc.Parse(t.xml.c_str());
    // Without a root element both lists stay empty and only the text is filled.
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* n = root ? root->FirstChildElement("node") : nullptr; n;
         n = n->NextSiblingElement("node")) {
        t.nodeTypes.push_back(n->Attribute("type") ? n->Attribute("type") : "");
    }
    for (const TiXmlElement* c = root ? root->FirstChildElement("connection") : nullptr; c;
         c = c->NextSiblingElement("connection")) {
        t.connections.push_back(std::string(c->Attribute("from")) + ">" + c->Attribute("to"));
    }
    return t;
}

std::vector<std::string> Topology::table(const std::string& nodeName, int occurrence) const
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    const TiXmlElement* root = doc.RootElement();
    std::vector<std::string> out;
    int seen = 0;
    for (const TiXmlElement* n = root ? root->FirstChildElement("node") : nullptr; n;
         n = n->NextSiblingElement("node")) {
        // The order of the two tests matters: seen advances only on a matching name. With
        // occurrence 1 the first match compares 0 and is skipped, the second compares 1 and is
        // taken.
        if (nodeName != (n->Attribute("name") ? n->Attribute("name") : "") || seen++ != occurrence) {
            continue;
        }
        const TiXmlElement* port = n->FirstChildElement("port");
        flattenTable(port ? port->FirstChildElement("table") : nullptr, out);
        break;
    }
    return out;
}

int countOf(const std::vector<std::string>& list, const std::string& value)
{
    return int(std::count(list.begin(), list.end(), value));
}

wem::VideoEncoderInfo videoInfo(int width, int height, int bitrateKbit)
{
    wem::VideoEncoderInfo v;
    v.width = width;
    v.height = height;
    // For 1000 kbit this gives 1024000, with a minimum of 716800 and a maximum of 2048000.
    // audioInfo, in contrast, passes its kbit figure on unscaled.
    v.bitrate = bitrateKbit * 1024;
    v.minBitrate = int(v.bitrate * 0.7);
    v.maxBitrate = v.bitrate * 2;
    v.frameRateNum = 25;
    v.frameRateDen = 1;
    v.infile = "<infile/>";
    v.baseUri = "file:///C:/";
    return v;
}

wem::AudioEncoderInfo audioInfo(int bitrateKbit, int sampleRate, int channels)
{
    wem::AudioEncoderInfo a;
    a.bitrate = bitrateKbit;
    a.sampleRate = sampleRate;
    a.channelCount = channels;
    a.pcmFramesPerPacket = 240;
    a.infile = "<infile/>";
    a.baseUri = "file:///C:/";
    return a;
}

std::string uriText(const orvo::IURI* uri)
{
    orvo::String text = uri->toASCIIString().toUTF8();
    return std::string(static_cast<const char*>(text->getData()), std::size_t(text->getDataSize()));
}

bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) {
        names.push_back(e.path().filename().string());
    }
    // Directory iteration has no defined order, so sorting is what makes the result comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace wemtest
