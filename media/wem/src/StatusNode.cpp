/*
 * Puts a pass-through node into a JUX graph that reports progress and occasional pictures to a
 * listener. The status node registers a plug-in under its name; when a graph asks for that type,
 * the callbacks lead back to the object through user data and make a node with one input and one
 * output. Each graph node has a record with its two queues, and work moves one frame at a time
 * from input to output. Graph nodes and the status object can end in either order, so the record's
 * owner pointer is cleared when the object goes first. The port description must be set up before
 * a node is created.
 */
#include "vantel/juxstatus/StatusNode.h"

#include "vantel/juxstatus/StatusImages.h"

#include "jux/jux.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace vantel::juxstatus {

namespace {

// Null selects the steady clock. Atomic because the clock may be replaced while a graph is working
// on another thread.
std::atomic<orvo::MillisClock> tickClock{nullptr};

std::int64_t steadyMillis()
{
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

// Picture interval by picture height.
std::uint32_t pictureInterval(std::int64_t height)
{
    // Larger pictures are sent less often: height 576 waits 250 ms, 720 waits 1000 and 1080 waits
    // 4000.
    if (height <= 700) {
        return 250;
    }
    return height <= 1000 ? 1000 : 4000;
}

} // namespace

// Attached to each framework node the plug-in makes; freed when the node goes.
struct CJUXStatusNode::NodeRecord {
    // Null once the status object is destroyed; the static callbacks test it before calling into
    // the object.
    CJUXStatusNode* owner = nullptr;
    // References taken when the ports are connected and released together with the record. Null
    // until then, and work moves nothing while either is missing.
    JUXList* inputQueue = nullptr;
    JUXList* outputQueue = nullptr;
    JUXPort* inputPort = nullptr;
    std::uint64_t nodeId = 0;
    bool endOfStream = false;
    // Tick of the last picture attempt, so the interval counts per graph node and not per status
    // object.
    std::uint32_t lastPictureTick = 0;
};

// The port names are built from m_name because the parameter has already been moved from. This
// needs m_name to be declared before them in the class.
CJUXStatusNode::CJUXStatusNode(JUXContext* context, std::string name)
    : m_context(context), m_name(std::move(name)), m_inputPortName(m_name + ".in"),
      m_outputPortName(m_name + ".out")
{
    jux_addRef(m_context);
    m_description = jux_newList(m_context);
    m_plugin = jux_newPlugin(m_context, m_name.c_str());
    if (m_plugin) {
        // The static callbacks have no other way to find this object, so the pointer is set before
        // the functions are.
        jux_pluginSetUserData(m_plugin, this);
        jux_pluginSetDestroyFunc(m_plugin, &CJUXStatusNode::pluginDestroyed);
        jux_pluginSetDirectCreateNodeFunc(m_plugin, &CJUXStatusNode::pluginCreateNode);
    }
}

CJUXStatusNode::~CJUXStatusNode()
{
    // Graphs may outlive the node: their nodes stop working and free their
    // records themselves.
    for (NodeRecord* record : m_records) {
        record->owner = nullptr;
    }
    jux_release(m_description);
    if (m_plugin) {
        // pluginDestroyed clears the user data, so a plug-in that is already destroyed is not
        // removed a second time. The release after it gives back this object's own reference in
        // either case.
        if (jux_pluginGetUserData(m_plugin) == this) {
            jux_removePlugin(m_context, m_plugin);
        }
        jux_release(m_plugin);
    }
    jux_release(m_context);
}

orvo::MillisClock CJUXStatusNode::setTickClock(orvo::MillisClock clock)
{
    // Returns the former clock for restoring; null brings back the steady clock.
    return tickClock.exchange(clock);
}

std::uint32_t CJUXStatusNode::tickCount()
{
    orvo::MillisClock clock = tickClock.load();
    // Cut to 32 bits, so the count wraps after about 49.7 days. Users must compare ticks by
    // unsigned subtraction only.
    return static_cast<std::uint32_t>(clock ? clock() : steadyMillis());
}

// Separate from the constructor because describePort is supplied by the derived class, whose
// override is not yet in effect while the base is being constructed.
void CJUXStatusNode::initPortDescription()
{
    describePort(m_description);
}

void CJUXStatusNode::setListener(IProcessListener* listener)
{
    m_listener = listener;
}

std::uint64_t CJUXStatusNode::pluginCreateNode(JUXPlugin* plugin, JUXGraph* graph, void* argument)
{
    auto* owner = static_cast<CJUXStatusNode*>(jux_pluginGetUserData(plugin));
    // Without an owner the answer is 0, which addStatusNode treats as a failed node.
    return owner ? owner->createNodeAndPorts(plugin, graph, argument) : 0;
}

void CJUXStatusNode::pluginDestroyed(JUXPlugin* plugin)
{
    if (auto* owner = static_cast<CJUXStatusNode*>(jux_pluginGetUserData(plugin))) {
        owner->onPluginDestroyed(plugin);
    }
    // Afterwards no callback can reach the status object through this plug-in.
    jux_pluginSetUserData(plugin, nullptr);
}

void CJUXStatusNode::onPluginDestroyed(JUXPlugin*) {}

int CJUXStatusNode::nodeWork(JUXNode* node)
{
    auto* record = static_cast<NodeRecord*>(jux_nodeGetUserData(node));
    return record && record->owner ? record->owner->work(node) : 0;
}

void CJUXStatusNode::nodeDestroyed(JUXNode* node)
{
    auto* record = static_cast<NodeRecord*>(jux_nodeGetUserData(node));
    // With a living owner the record must also leave the owner's list; otherwise it is freed right
    // here, as the owner's list no longer exists.
    if (record && record->owner) {
        record->owner->destroyNodeData(node);
    } else if (record) {
        jux_release(record->inputQueue);
        jux_release(record->outputQueue);
        jux_release(record->inputPort);
        delete record;
        jux_nodeSetUserData(node, nullptr);
    }
}

void CJUXStatusNode::destroyNodeData(JUXNode* node)
{
    auto* record = static_cast<NodeRecord*>(jux_nodeGetUserData(node));
    if (!record) {
        return;
    }
    // Taken off the list before it is freed, since the destructor writes to each record still
    // listed.
    m_records.erase(std::remove(m_records.begin(), m_records.end(), record), m_records.end());
    jux_release(record->inputQueue);
    jux_release(record->outputQueue);
    jux_release(record->inputPort);
    delete record;
    jux_nodeSetUserData(node, nullptr);
}

int CJUXStatusNode::outputConnected(JUXPort* port, JUXPortConnector* connector)
{
    auto* record = static_cast<NodeRecord*>(jux_portGetUserData(port));
    return record && record->owner ? record->owner->onOutputConnect(port, connector) : 0;
}

int CJUXStatusNode::inputConnected(JUXPort* port, JUXPortConnector* connector)
{
    auto* record = static_cast<NodeRecord*>(jux_portGetUserData(port));
    return record && record->owner ? record->owner->onInputConnect(port, connector) : 0;
}

namespace {

// Takes the connector's queue as the record's queue of that side.
std::int32_t takeQueue(JUXPort* port, JUXPortConnector* connector, bool input)
{
    // The record is found through the node, whose reference is needed just for the lookup and is
    // given back at once.
    JUXNode* node = jux_portGetNode(port);
    auto* record = node ? static_cast<CJUXStatusNode::NodeRecord*>(jux_nodeGetUserData(node)) : nullptr;
    jux_release(node);
    if (!record) {
        return 0;
    }
    JUXList*& queue = input ? record->inputQueue : record->outputQueue;
    // A port that is connected again replaces its earlier queue, so the old reference is released
    // first.
    jux_release(queue);
    queue = jux_portConnectorGetQueue(connector);
    if (!queue) {
        return 0;
    }
    // One entry per queue keeps frames from piling up around this node, so the reported position
    // stays close to what is being processed.
    jux_listSetMaxEntryCount(queue, 1);
    return 1;
}

} // namespace

std::int32_t CJUXStatusNode::onOutputConnect(JUXPort* port, JUXPortConnector* connector)
{
    return takeQueue(port, connector, false);
}

std::int32_t CJUXStatusNode::onInputConnect(JUXPort* port, JUXPortConnector* connector)
{
    return takeQueue(port, connector, true);
}

std::uint64_t CJUXStatusNode::createNodeAndPorts(JUXPlugin*, JUXGraph* graph, void*)
{
    JUXNode* node = jux_graphAddNewNode(graph, m_name.c_str());
    if (!node) {
        return 0;
    }
    auto* record = new NodeRecord;
    record->owner = this;
    m_records.push_back(record);
    // Attached before the ports are made, so that if a port fails the node's destroy function
    // still finds the record and frees it.
    jux_nodeSetUserData(node, record);
    jux_nodeSetWorkFunc(node, &CJUXStatusNode::nodeWork);
    jux_nodeSetDestroyFunc(node, &CJUXStatusNode::nodeDestroyed);

    JUXValue* description = jux_asValue(m_description);
    JUXPort* output = jux_nodeAddNewPort(node, JUX_PORT_OUT, m_outputPortName.c_str());
    if (!output) {
        jux_release(description);
        jux_release(node);
        return 0;
    }
    // Input and output share one description, because frames leave in the format they came in.
    jux_portSetDescription(output, description);
    jux_portSetUserData(output, record);
    // Exactly one connection is required on each side.
    jux_portSetMinConnections(output, 1);
    jux_portSetMaxConnections(output, 1);
    jux_portSetOnConnectFunc(output, &CJUXStatusNode::outputConnected);
    jux_release(output);

    JUXPort* input = jux_nodeAddNewPort(node, JUX_PORT_IN, m_inputPortName.c_str());
    if (!input) {
        jux_release(description);
        jux_release(node);
        return 0;
    }
    // The record keeps this reference, so unlike the output port the input is not released here
    // but along with the record.
    record->inputPort = input;
    jux_portSetDescription(input, description);
    jux_portSetUserData(input, record);
    jux_portSetMinConnections(input, 1);
    jux_portSetMaxConnections(input, 1);
    jux_portSetOnConnectFunc(input, &CJUXStatusNode::inputConnected);
    jux_release(description);

    record->nodeId = jux_nodeGetID(node);
    jux_release(node);
    return record->nodeId;
}

std::int32_t CJUXStatusNode::work(JUXNode* node)
{
    auto* record = static_cast<NodeRecord*>(jux_nodeGetUserData(node));
    if (!record) {
        return 0;
    }
    // An abort is noticed before a frame is taken, so none is removed from the queue and lost.
    if (m_listener && m_listener->isAborted()) {
        return 0;
    }
    // A frame is taken only when the output has room for it; otherwise it waits in the input queue
    // for a later call.
    if (!record->endOfStream && record->inputQueue && record->outputQueue &&
        jux_listGetEntryCount(record->outputQueue) == 0) {
        JUXValue* value = jux_listRemoveFirst(record->inputQueue);
        JUXTable* frame = value ? jux_asTable(value) : nullptr;
        if (frame) {
            record->endOfStream = jux_tableGetInt(frame, "endofstream", 0) != 0;
            double time = jux_tableGetDouble(frame, "presentationtime", 0.0);
            // The frame marked as end of stream is still passed on below, but the listener gets
            // neither position nor picture for it.
            if (m_listener && !record->endOfStream) {
                std::int64_t height = jux_tableGetInt(frame, "height", 0);
                m_listener->onPosition(node, time);
                std::uint32_t now = tickCount();
                // Unsigned subtraction survives the wrap: from 4294967000 to 204 is 500 ms, enough
                // for a height of 576 but not for 720. The comparison is strict, so exactly 250 ms
                // is still too early.
                if (now - record->lastPictureTick > pictureInterval(height)) {
                    frameToImage(frame, m_listener.get());
                    // Set even if the frame was refused as a picture, so the next attempt also
                    // waits for the full interval.
                    record->lastPictureTick = now;
                }
            }
            // Adds the very value that was taken out, so the frame travels on unchanged.
            int added = jux_listAdd(record->outputQueue, value);
            jux_release(frame);
            if (!added) {
                jux_release(value);
                return 0;
            }
        }
        jux_release(value);
    }
    // Work continues to succeed after the end of the stream; this flag is what tells JUX that the
    // node has nothing more to do.
    jux_nodeSetFinishedForNow(node, record->endOfStream ? 1 : 0);
    return 1;
}

void CJUXStatusNodeRGB::describePort(JUXList* list)
{
    JUXTable* table = jux_newTable(getContext());
    if (!table) {
        return;
    }
    // Offsets are bit positions in the 32-bit pixel: red 255, green 128 and blue 0 make
    // 0x00FF8000. The first setter that fails ends the chain, and then the list gets no
    // half-filled table.
    bool set = jux_tableSetString(table, "portclass", "data") &&
               jux_tableSetString(table, "format", "rgb.interleaved") &&
               jux_tableSetInt(table, "bitsperpixel", 32) && jux_tableSetInt(table, "rgb.bits.r", 8) &&
               jux_tableSetInt(table, "rgb.bits.g", 8) && jux_tableSetInt(table, "rgb.bits.b", 8) &&
               jux_tableSetInt(table, "rgb.offset.r", 16) && jux_tableSetInt(table, "rgb.offset.g", 8) &&
               jux_tableSetInt(table, "rgb.offset.b", 0);
    if (set) {
        JUXValue* value = jux_asValue(table);
        jux_listAdd(list, value);
        jux_release(value);
    }
    jux_release(table);
}

// Checks the frame's geometry against its data and shows it to the listener. A result of 0 can
// mean a refused frame, and work goes on regardless.
std::int32_t CJUXStatusNodeRGB::frameToImage(JUXTable* frame, IProcessListener* listener)
{
    std::int64_t width = jux_tableGetInt(frame, "width", -1);
    std::int64_t height = jux_tableGetInt(frame, "height", -1);
    std::int64_t firstLineOffset = jux_tableGetInt(frame, "firstlineoffset", 0);
    std::int64_t lineDelta = jux_tableGetInt(frame, "linedelta", 0);
    const void* data = nullptr;
    std::size_t size = 0;
    if (!jux_tableGetData(frame, "data", &data, &size, 0, 0) || !data) {
        return 0;
    }
    // The picture must lie inside the data it points into.
    if (width < 0 || height < 0 || width > 0x7fffffff / 4 || firstLineOffset < 0 || lineDelta < width * 4) {
        return 0;
    }
    // The last row needs just its pixels, not a full line delta: 4 x 2 pixels with a delta of 20
    // and offset 0 need 20 + 16 = 36 bytes, not 40.
    if (height > 0 && std::uint64_t(firstLineOffset) + std::uint64_t(height - 1) * std::uint64_t(lineDelta) +
                              std::uint64_t(width) * 4 >
                          size) {
        return 0;
    }
    // The image points straight into the frame's data, so a listener that wants the picture after
    // onImage returns has to copy it.
    auto image = orvo::createObject<CRGBImage>(std::int32_t(width), std::int32_t(height),
                                               static_cast<const std::uint8_t*>(data) + firstLineOffset,
                                               std::int32_t(lineDelta));
    return listener->onImage(image.get());
}

} // namespace vantel::juxstatus
