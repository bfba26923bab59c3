/*
 * Connects the graph builders to the vantel plug-in handler through a replaceable source of nodes.
 * A request is copied field by field into the plug-in's own records, passed to the handler, and
 * the node that comes back is wrapped as an IPluginNode. A null node stays null all the way, which
 * the graph builder turns into port 0. An installed source replaces the vantel one for those who
 * ask afterwards.
 */
#include "wem/PluginNodes.h"

#include "vantel/wx/VantelHandler.h"

#include "vantel/vantel.h"

namespace wem {

namespace {

orvo::P<IPluginNodeSource>& installedSource()
{
    // Process-wide; null selects the vantel source.
    static orvo::P<IPluginNodeSource> source;
    return source;
}

// The plug-in's node; releasing it releases the plug-in's object once.
class CVantelPluginNode : public orvo::CObject, public virtual IPluginNode {
public:
    explicit CVantelPluginNode(orvo::P<vantel::IJUXNode> node) : m_node(std::move(node)) {}
    std::uint64_t getOutputPort() const override { return m_node->getPortId(); }

private:
    orvo::P<vantel::IJUXNode> m_node;
};

VantelGraphRecord graphRecord(const PluginGraphRecord& graph)
{
    // The braces zero the whole record first, so a field not assigned here is 0 and not stack
    // garbage.
    VantelGraphRecord record{};
    record.reserved = graph.passThrough;
    record.graph = graph.graph;
    record.context = reinterpret_cast<VantelContext*>(graph.showContext);
    return record;
}

orvo::P<IPluginNode> wrap(orvo::P<vantel::IJUXNode> node)
{
    // Checked here because getOutputPort uses m_node without a test.
    if (!node) {
        return nullptr;
    }
    return orvo::createObject<CVantelPluginNode>(std::move(node));
}

} // namespace

orvo::P<IPluginNode> CVantelPluginNodeSource::getAnimationJUXNode(const PluginGraphRecord& graph,
                                                                  const PluginShowRecord& show)
{
    VantelGraphRecord record = graphRecord(graph);
    VantelShowRecord s{};
    s.height = show.height;
    s.width = show.width;
    s.infile = show.infile;
    s.baseUri = show.baseUri;
    s.frameRateNumerator = show.frameRateNum;
    s.frameRateDenominator = show.frameRateDen;
    s.filterFolder = show.filterBaseUri;
    s.animationFolder = show.animationBaseUri;
    s.themeFolder = show.themeBaseUri;
    s.pixelAspectNumerator = show.pixelAspectNum;
    s.pixelAspectDenominator = show.pixelAspectDen;
    // Both records are locals, so the pointers given to the handler are good only during this
    // call.
    return wrap(vantel::wx::handler::getVantelHandler()->getAnimationJUXNode(&record, &s));
}

orvo::P<IPluginNode> CVantelPluginNodeSource::getAudioJUXNode(const PluginGraphRecord& graph,
                                                              const PluginSoundRecord& sound)
{
    VantelGraphRecord record = graphRecord(graph);
    VantelSoundRecord s{};
    s.sampleRate = sound.sampleRate;
    s.bitrate = sound.bitrate;
    s.infile = sound.infile;
    s.baseUri = sound.baseUri;
    return wrap(vantel::wx::handler::getVantelHandler()->getAudioJUXNode(&record, &s));
}

void CVantelPluginNodeSource::setFocusWindow(std::uintptr_t window)
{
    vantel::wx::handler::setFocusWindow(window);
}

// Returns the source that was installed before, so a caller can swap one in and restore the old
// one. Passing null goes back to the vantel source.
orvo::P<IPluginNodeSource> setPluginNodeSource(IPluginNodeSource* source)
{
    orvo::P<IPluginNodeSource> previous = std::move(installedSource());
    installedSource() = source;
    return previous;
}

orvo::P<IPluginNodeSource> getPluginNodeSource()
{
    if (installedSource()) {
        return installedSource();
    }
    // A new object on each call; do not rely on two calls returning the same one. CGraphBuilder
    // asks once, in its constructor, so a source installed later does not reach existing builders.
    return orvo::createObject<CVantelPluginNodeSource>();
}

} // namespace wem
