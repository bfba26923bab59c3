// Contexts, plug-ins, graphs, nodes, ports and connectors.
#pragma once

#include "Objects.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

extern "C" {
struct AVCodecContext;
}

namespace jux {
class NodeBehaviour;
}

struct JUXPlugin : JUXObject {
    JUXPlugin() : JUXObject(JuxKind::Plugin) {}
    std::string name;
    void* userData = nullptr;
    jux_PluginDestroyFunc destroyFunc = nullptr;
    jux_PluginCreateNodeFunc createNodeFunc = nullptr;
    bool destroyed = false;
    void runDestroy();
};

struct JUXContext : JUXObject {
    JUXContext();
    ~JUXContext() override;

    void error(const std::string& message);
    void warning(const std::string& message);
    void clearPlugins();

    jux::Ref<JUXLog> log;
    std::mutex errorMutex;
    std::string lastError;
    bool hasError = false;
    std::set<std::string> modules; // loaded module names (canonical)
    std::map<std::string, jux::Ref<JUXPlugin>> plugins;
};

struct JUXPortConnector;

struct JUXPort : JUXObject {
    JUXPort() : JUXObject(JuxKind::Port) {}
    JUXNode* node = nullptr; // back link, cleared when the node goes away
    std::string name;
    uint64_t id = 0;
    int direction = JUX_PORT_IN;
    jux::Ref<JUXValue> description;
    void* userData = nullptr;
    int minConnections = 0;
    int maxConnections = 1;
    jux_PortConnectFunc onConnect = nullptr;
    std::vector<JUXPortConnector*> connectors; // owned by the graph's connections
    // An input that takes nothing for now: the nodes that only feed it rest.
    bool blocked = false;

    // The first table of the description (a table, or a list of tables).
    JUXTable* descriptionTable() const;
};

struct JUXPortConnector : JUXObject {
    JUXPortConnector() : JUXObject(JuxKind::Connector) {}
    jux::Ref<JUXPort> port; // this end
    jux::Ref<JUXPort> peer; // the other end
    jux::Ref<JUXList> queue;
    jux_ConnectorWorkFunc workFunc = nullptr;
    void* userData = nullptr;
};

struct JUXNode : JUXObject {
    JUXNode() : JUXObject(JuxKind::Node) {}
    ~JUXNode() override;

    JUXGraph* graph = nullptr; // back link, cleared when the graph goes away
    std::string name;
    std::string type;
    uint64_t id = 0;
    std::vector<jux::Ref<JUXPort>> ports;
    void* userData = nullptr;
    jux_NodeWorkFunc workFunc = nullptr;
    jux_NodeDestroyFunc destroyFunc = nullptr;
    bool finishedForNow = false;
    bool boxed = false;
    std::unique_ptr<jux::NodeBehaviour> behaviour;

    JUXPort* findPort(const std::string& portName) const;
    JUXPort* addPort(int direction, const std::string& portName);
};

struct JUXGraph : JUXObject {
    explicit JUXGraph(JUXContext* context, int kind);
    ~JUXGraph() override;

    struct Connection {
        jux::Ref<JUXPortConnector> out; // the upstream end
        jux::Ref<JUXPortConnector> in;  // the downstream end
    };

    JUXNode* addNode(const std::string& name, const std::string& type);
    JUXNode* findNode(uint64_t id) const;
    JUXPort* findPort(uint64_t id) const;
    bool connect(uint64_t a, uint64_t b);
    int work();
    bool finishedForNow() const;
    std::string toXml() const;
    jux::Ref<JUXTable> statusTable() const;
    void fail(JUXNode* node, const std::string& message);
    // After a seek: empties every queue below the node and lets the nodes
    // there drop what they hold.
    void resetDownstream(JUXNode* from);
    // Changes whenever anything moves in the graph.
    uint64_t progressMark() const;
    bool anyNodeWaiting() const;

    jux::Ref<JUXContext> context;
    int kind;
    std::vector<jux::Ref<JUXNode>> nodes;
    std::vector<Connection> connections;
    std::string lastError;
    uint64_t slices = 0;

private:
    std::vector<JUXNode*> workOrder() const;
    std::set<JUXNode*> restingNodes(const std::vector<JUXNode*>& order) const;
    mutable std::vector<JUXNode*> m_order;
    mutable bool m_orderValid = false;
};

namespace jux {

uint64_t nextId();

// The error raised inside built-in nodes; the graph turns it into a failed slice.
struct NodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The behaviour of a built-in node type. Runs on the thread that works the graph.
class NodeBehaviour {
public:
    virtual ~NodeBehaviour() = default;
    // Called for every new connection of one of the node's ports; false refuses it.
    virtual bool onConnect(JUXPort* port, JUXPortConnector* connector) { return true; }
    // One slice; false fails it. Sets node->finishedForNow itself.
    virtual bool work() { return true; }
    virtual bool command(const JUXTable& table) { return false; }
    // A node above was sent back in time; frames it gave before are void.
    virtual void upstreamReset() {}
    // A counter that grows with work done inside the node.
    virtual uint64_t progress() const { return 0; }
    // True while the node waits on a timer or on work handed to another
    // thread: a slice in which nothing moved is then no stall.
    virtual bool waiting() const { return false; }
    // Extra state for the status table.
    virtual void describeState(JUXTable& state) const {}

    JUXNode* node = nullptr;
    JUXContext* context() const { return node->graph ? node->graph->context.get() : nullptr; }
    void fail(const std::string& message) const { throw NodeError(message); }
};

// A node type of a module: creates the behaviour and the ports.
struct NodeType {
    const char* module;
    const char* name;
    std::function<std::unique_ptr<NodeBehaviour>(JUXNode*)> create;
};

const std::vector<NodeType>& nodeTypes();
// The canonical module name for a load name, empty when unknown.
std::string moduleForLoadName(const std::string& loadName);

// Per-thread context that receives FFmpeg's own messages during graph work.
class ContextScope {
public:
    explicit ContextScope(JUXContext* ctx);
    ~ContextScope();

private:
    JUXContext* m_previous;
};
// The context of the innermost scope on this thread, null when none.
JUXContext* currentContext();
// Sends the messages of a codec, also those of its own threads, to the
// thread's current context until unrouteCodecLog (after the codec is freed).
// Call before the codec is opened; uses the codec's "opaque".
void routeCodecLog(AVCodecContext* codec);
void unrouteCodecLog(const void* codec);
void installFfmpegLog();

} // namespace jux
