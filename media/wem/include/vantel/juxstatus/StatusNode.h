#pragma once

// The status node: a node of the program's own making in every picture chain
// of an encode. It registers a framework plug-in under its name, so the
// framework makes the node when a graph asks for that type. Frames pass
// unchanged, one at a time; the listener hears every frame's presentation
// time, gets a picture now and then (every 250 ms up to 700 lines, 1000 ms up
// to 1000 lines, 4000 ms above) and stops the graph by reporting an abort.
// Everything runs on the thread that works the graph.

#include "vantel/juxstatus/ProcessListener.h"

#include "orvo/FrameworkClock.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <string>

struct JUXContext;
struct JUXGraph;
struct JUXList;
struct JUXNode;
struct JUXPlugin;
struct JUXPort;
struct JUXPortConnector;
struct JUXTable;

namespace vantel::juxstatus {

class CJUXStatusNode : public orvo::CObject {
public:
    // Registers the plug-in `name` in the context (the context stays the
    // caller's and must outlive the node). A name already taken leaves the
    // node without a plug-in: graphs then cannot make it.
    CJUXStatusNode(JUXContext* context, std::string name);
    // Releases the description list, removes the plug-in, drops the listener.
    ~CJUXStatusNode() override;
    CJUXStatusNode(const CJUXStatusNode&) = delete;
    CJUXStatusNode& operator=(const CJUXStatusNode&) = delete;

    virtual void initPortDescription();
    virtual void describePort(JUXList* list) = 0;
    virtual std::int32_t frameToImage(JUXTable* frame, IProcessListener* listener) = 0;
    virtual std::int32_t onOutputConnect(JUXPort* port, JUXPortConnector* connector);
    virtual std::int32_t onInputConnect(JUXPort* port, JUXPortConnector* connector);
    virtual void destroyNodeData(JUXNode* node);
    virtual std::uint64_t createNodeAndPorts(JUXPlugin* plugin, JUXGraph* graph, void* argument);
    virtual std::int32_t work(JUXNode* node);
    virtual void onPluginDestroyed(JUXPlugin* plugin);

    // Adds a reference to the new listener (may be null), drops the old one.
    void setListener(IProcessListener* listener);
    const std::string& getName() const { return m_name; }
    // False when the name was taken in the context.
    bool isRegistered() const { return m_plugin != nullptr; }

    // The millisecond tick count every status node reads (null: a steady
    // clock). For tests; returns the previous clock.
    static orvo::MillisClock setTickClock(orvo::MillisClock clock);
    static std::uint32_t tickCount();

private:
    struct NodeRecord;
    static std::uint64_t pluginCreateNode(JUXPlugin* plugin, JUXGraph* graph, void* argument);
    static void pluginDestroyed(JUXPlugin* plugin);
    static int nodeWork(JUXNode* node);
    static void nodeDestroyed(JUXNode* node);
    static int outputConnected(JUXPort* port, JUXPortConnector* connector);
    static int inputConnected(JUXPort* port, JUXPortConnector* connector);

    JUXContext* m_context;
    std::string m_name;
    std::string m_inputPortName;
    std::string m_outputPortName;
    JUXList* m_description = nullptr;
    JUXPlugin* m_plugin = nullptr;
    orvo::P<IProcessListener> m_listener;
};

// For 32-bit RGB frames ("rgb.interleaved", red at bit 16, green 8, blue 0).
class CJUXStatusNodeRGB : public CJUXStatusNode {
public:
    using CJUXStatusNode::CJUXStatusNode;
    void describePort(JUXList* list) override;
    // Hands the listener a picture over the frame's pixels (valid during
    // onImage only); 0 without pixel data.
    std::int32_t frameToImage(JUXTable* frame, IProcessListener* listener) override;
};

} // namespace vantel::juxstatus
