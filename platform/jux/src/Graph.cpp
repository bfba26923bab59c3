/*
 * Runs graphs of media nodes in slices and collects the errors and FFmpeg messages that arise on
 * the way. A graph owns its nodes and connections; the two ends of a connection share one queue,
 * while ports hold only raw pointers to their connectors. Each slice walks the nodes from upstream
 * to downstream, skips the finished and resting ones, and compares a progress mark taken before
 * and after to tell a stall from a wait. Failures end up in the graph's last error and in its
 * context. The context current on a thread decides where FFmpeg's messages go, so graph work and
 * teardown run inside a scope that sets it.
 */
#include "Graph.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include <unordered_map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace jux {

// Ids start at 1, which leaves 0 free to mean "no such object" in findNode and findPort. One
// counter serves nodes and ports alike, so a node and a port never share an id.
uint64_t nextId()
{
    // Relaxed order is enough because only the uniqueness of the number matters; no other data is
    // published through it.
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

thread_local JUXContext* t_current = nullptr;

// Codecs whose messages go to a context, by the codec's "opaque" (its own
// address, which the copies of frame threads keep).
std::mutex g_routesMutex;
// The map holds a counted reference, so a context stays alive as long as a codec is still routed
// to it.
std::unordered_map<const void*, Ref<JUXContext>> g_routes;

// The text is cut to the buffer: at most 1023 characters and the terminating zero. With prefix set
// to 1, FFmpeg puts the name of the reporting component in front of the message.
void appendFfmpegLine(JUXContext* ctx, void* avcl, int level, const char* fmt, va_list args)
{
    char line[1024];
    int prefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    ctx->log->append(level <= AV_LOG_ERROR ? "ffmpeg error" : "ffmpeg warning", line);
}

// Picks the receiver in three steps: the route of the codec, then the current context of the
// calling thread, then FFmpeg's default output. FFmpeg may call this from its own codec threads,
// where t_current is null, which is why the codec route is tried first.
void ffmpegLog(void* avcl, int level, const char* fmt, va_list args)
{
    // By FFmpeg's convention the first member of a logging object is a pointer to its AVClass, so
    // the class can be read before the object's type is known. A null object is allowed.
    const AVClass* cls = avcl ? *static_cast<const AVClass* const*>(avcl) : nullptr;
    if (cls == avcodec_get_class()) {
        const void* token = static_cast<const AVCodecContext*>(avcl)->opaque;
        std::lock_guard<std::mutex> lock(g_routesMutex);
        auto it = token ? g_routes.find(token) : g_routes.end();
        if (it != g_routes.end()) {
            // FFmpeg's levels grow as messages get less serious, so this keeps warnings, errors
            // and worse.
            if (level <= AV_LOG_WARNING)
                appendFfmpegLine(it->second.get(), avcl, level, fmt, args);
            // A routed message stops here even when its level was too low to be logged; otherwise
            // it would go on to whichever context is current on this thread.
            return;
        }
    }
    JUXContext* ctx = t_current;
    if (!ctx) {
        av_log_default_callback(avcl, level, fmt, args);
        return;
    }
    if (level <= AV_LOG_WARNING)
        appendFfmpegLine(ctx, avcl, level, fmt, args);
}

} // namespace

ContextScope::ContextScope(JUXContext* ctx) : m_previous(t_current)
{
    // Scopes nest: each remembers the context it replaced and puts it back at its end, so a graph
    // worked from within another graph's callback leaves the outer context in place.
    t_current = ctx;
}

ContextScope::~ContextScope()
{
    t_current = m_previous;
}

JUXContext* currentContext()
{
    return t_current;
}

// Without a current context nothing is registered, and the codec's messages take the per-thread
// path in ffmpegLog.
void routeCodecLog(AVCodecContext* codec)
{
    JUXContext* ctx = t_current;
    if (!codec || !ctx)
        return;
    // The codec's own address serves as the key. A copied codec context has another address but
    // the same opaque value, so its messages still find the route.
    codec->opaque = codec;
    std::lock_guard<std::mutex> lock(g_routesMutex);
    g_routes[codec] = Ref<JUXContext>::share(ctx);
}

void unrouteCodecLog(const void* codec)
{
    // Declared before the lock and therefore destroyed after it. Dropping the last reference
    // destroys the context and runs plug-in destroy functions; if one of these logged through
    // FFmpeg or unrouted a codec while the mutex was held, the thread would block on itself.
    Ref<JUXContext> ctx; // released outside the lock
    std::lock_guard<std::mutex> lock(g_routesMutex);
    auto it = g_routes.find(codec);
    if (it != g_routes.end()) {
        ctx = std::move(it->second);
        g_routes.erase(it);
    }
}

void installFfmpegLog()
{
    static std::once_flag once;
    // The callback is one setting for the whole process, so it is installed once however many
    // callers arrive, also at the same time.
    std::call_once(once, [] { av_log_set_callback(ffmpegLog); });
}

} // namespace jux

using jux::Ref;

void JUXPlugin::runDestroy()
{
    if (destroyed)
        return;
    // Set before the call, so a destroy function that leads back here does not run a second time.
    // The function can still read userData, which is cleared only afterwards.
    destroyed = true;
    if (destroyFunc)
        destroyFunc(this);
    userData = nullptr;
}

JUXContext::JUXContext() : JUXObject(JuxKind::Context), log(Ref<JUXLog>::adopt(new JUXLog())) {}

JUXContext::~JUXContext()
{
    clearPlugins();
}

void JUXContext::clearPlugins()
{
    // The map is emptied before any destroy function runs, so a function that looks at or changes
    // the context's plug-ins does not disturb this loop. The local map keeps the plug-ins alive
    // until all have been called.
    auto all = std::move(plugins);
    plugins.clear();
    for (auto& [name, plugin] : all)
        plugin->runDestroy();
}

void JUXContext::error(const std::string& message)
{
    {
        // The lock covers the text and the flag together, so a reader holding it sees both from
        // the same error. It is released before the log is written.
        std::lock_guard<std::mutex> lock(errorMutex);
        lastError = message;
        hasError = true;
    }
    log->append("error", message);
}

void JUXContext::warning(const std::string& message)
{
    log->append("warning", message);
}

// For a list, the first entry that is a table counts; null entries and other kinds are passed
// over. Returns null when there is none, and the pointer stays owned by the description.
JUXTable* JUXPort::descriptionTable() const
{
    if (!description)
        return nullptr;
    if (description->kind == JuxKind::Table)
        return static_cast<JUXTable*>(description.get());
    if (description->kind == JuxKind::List) {
        for (auto& item : static_cast<JUXList*>(description.get())->items)
            if (item && item->kind == JuxKind::Table)
                return static_cast<JUXTable*>(item.get());
    }
    return nullptr;
}

JUXNode::~JUXNode()
{
    // The behaviour goes first, while the ports it may refer to still exist. Ports are counted and
    // can outlive the node through connectors, so their back links are cleared rather than left
    // dangling.
    behaviour.reset();
    for (auto& p : ports)
        p->node = nullptr;
}

JUXPort* JUXNode::findPort(const std::string& portName) const
{
    for (const auto& p : ports)
        if (p->name == portName)
            return p.get();
    return nullptr;
}

JUXPort* JUXNode::addPort(int direction, const std::string& portName)
{
    auto port = Ref<JUXPort>::adopt(new JUXPort());
    port->node = this;
    port->name = portName;
    port->id = jux::nextId();
    // Any value other than JUX_PORT_OUT makes an input.
    port->direction = direction == JUX_PORT_OUT ? JUX_PORT_OUT : JUX_PORT_IN;
    ports.push_back(port);
    return port.get();
}

JUXGraph::JUXGraph(JUXContext* ctx, int k)
    : JUXObject(JuxKind::Graph), context(Ref<JUXContext>::share(ctx)), kind(k)
{
}

JUXGraph::~JUXGraph()
{
    // Closing codecs and files can make FFmpeg log, and the scope sends those messages to this
    // graph's context.
    jux::ContextScope scope(context.get());
    // Built-in nodes first (they close files and codecs), then the program's.
    for (auto& n : nodes)
        n->behaviour.reset();
    for (auto& n : nodes)
        if (n->destroyFunc) {
            // The pointer is taken out before the call so that the function cannot run twice.
            // Ports and connections are still whole at this point, and the node may use them.
            auto f = std::exchange(n->destroyFunc, nullptr);
            f(n.get());
        }
    for (auto& c : connections) {
        // Ports hold raw connector pointers, so the lists are emptied before the connections,
        // which own the connectors, are dropped.
        c.out->port->connectors.clear();
        c.in->port->connectors.clear();
    }
    connections.clear();
    // A node may live on through a reference held elsewhere; it must not keep a pointer to the
    // dead graph.
    for (auto& n : nodes)
        n->graph = nullptr;
    nodes.clear();
}

JUXNode* JUXGraph::addNode(const std::string& name, const std::string& type)
{
    auto node = Ref<JUXNode>::adopt(new JUXNode());
    node->graph = this;
    node->name = name;
    node->type = type;
    node->id = jux::nextId();
    nodes.push_back(node);
    // A new node makes the cached work order stale, as does a new connection.
    m_orderValid = false;
    return node.get();
}

JUXNode* JUXGraph::findNode(uint64_t id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& n : nodes)
        if (n->id == id)
            return n.get();
    return nullptr;
}

JUXPort* JUXGraph::findPort(uint64_t id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& n : nodes)
        for (const auto& p : n->ports)
            if (p->id == id)
                return p.get();
    return nullptr;
}

namespace {

std::string portLabel(const JUXPort* p)
{
    return "'" + (p->node ? p->node->name : std::string("?")) + ":" + p->name + "'";
}

// Asks the node's behaviour first, then the port's own function. An exception counts as a refusal
// and leaves its text in why; a plain false leaves why empty, and connect() words its message
// accordingly.
bool callOnConnect(JUXPort* port, JUXPortConnector* connector, std::string& why)
{
    JUXNode* node = port->node;
    try {
        if (node && node->behaviour && !node->behaviour->onConnect(port, connector))
            return false;
        if (port->onConnect && !port->onConnect(port, connector))
            return false;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    } catch (...) {
        why = "unknown failure";
        return false;
    }
    return true;
}

} // namespace

// Accepts the two ports in either order and sorts out which is the output. All checks run before
// anything is changed, so a connection failing one of them leaves the graph as it was.
bool JUXGraph::connect(uint64_t a, uint64_t b)
{
    jux::ContextScope scope(context.get());
    JUXPort* pa = findPort(a);
    JUXPort* pb = findPort(b);
    if (!pa || !pb) {
        context->error("cannot connect: no port with id " + std::to_string(pa ? b : a) + " in this graph");
        return false;
    }
    if (pa->direction == pb->direction) {
        context->error("cannot connect " + portLabel(pa) + " with " + portLabel(pb) + ": both are " +
                       (pa->direction == JUX_PORT_IN ? "inputs" : "outputs"));
        return false;
    }
    JUXPort* out = pa->direction == JUX_PORT_OUT ? pa : pb;
    JUXPort* in = out == pa ? pb : pa;
    if (out->node == in->node) {
        context->error("cannot connect " + portLabel(out) + " with a port of its own node");
        return false;
    }
    // A negative maxConnections means no limit; 0 refuses every connection.
    for (JUXPort* p : {out, in})
        if (p->maxConnections >= 0 && int(p->connectors.size()) >= p->maxConnections) {
            context->error("cannot connect " + portLabel(out) + " with " + portLabel(in) + ": " +
                           portLabel(p) + " takes no more connections");
            return false;
        }
    JUXTable* dOut = out->descriptionTable();
    JUXTable* dIn = in->descriptionTable();
    // Media types are compared only when both sides state one; a port without a description or
    // without the entry can be connected to anything.
    if (dOut && dIn && dOut->has("mediatype") && dIn->has("mediatype") &&
        dOut->getString("mediatype") != dIn->getString("mediatype")) {
        context->error("cannot connect " + portLabel(out) + " (" + dOut->getString("mediatype") + ") with " +
                       portLabel(in) + " (" + dIn->getString("mediatype") + ")");
        return false;
    }

    Connection c;
    auto queue = Ref<JUXList>::adopt(new JUXList());
    // Both ends get the same queue object, with an initial limit of one entry.
    queue->maxEntries = 1;
    c.out = Ref<JUXPortConnector>::adopt(new JUXPortConnector());
    c.in = Ref<JUXPortConnector>::adopt(new JUXPortConnector());
    c.out->port = Ref<JUXPort>::share(out);
    c.out->peer = Ref<JUXPort>::share(in);
    c.out->queue = queue;
    c.in->port = Ref<JUXPort>::share(in);
    c.in->peer = Ref<JUXPort>::share(out);
    c.in->queue = queue;
    out->connectors.push_back(c.out.get());
    in->connectors.push_back(c.in.get());
    connections.push_back(c);
    m_orderValid = false;

    std::string why;
    // The connection is already entered in the ports and the graph here, so the callbacks can find
    // it. The input is asked first, and the output is not asked when the input refuses.
    bool ok = callOnConnect(in, c.in.get(), why) && callOnConnect(out, c.out.get(), why);
    if (!ok) {
        // Takes the raw pointers out of the ports before the connectors lose their last owner at
        // the end of this function.
        std::erase(out->connectors, c.out.get());
        std::erase(in->connectors, c.in.get());
        connections.pop_back();
        context->error("cannot connect " + portLabel(out) + " with " + portLabel(in) +
                       (why.empty() ? ": the port refused the connection" : ": " + why));
        return false;
    }
    return true;
}

// Topological sort: a node becomes ready once all the nodes feeding it are placed. Two connections
// between the same nodes count twice in indegree and appear twice in next, so the count still
// reaches 0. The result is a copy, which lets a callback add nodes or connections during a slice
// without changing the list being walked.
std::vector<JUXNode*> JUXGraph::workOrder() const
{
    if (m_orderValid)
        return m_order;
    std::map<JUXNode*, int> indegree;
    std::map<JUXNode*, std::vector<JUXNode*>> next;
    for (const auto& n : nodes)
        indegree[n.get()] = 0;
    for (const auto& c : connections) {
        JUXNode* from = c.out->port->node;
        JUXNode* to = c.in->port->node;
        if (!from || !to)
            continue;
        next[from].push_back(to);
        ++indegree[to];
    }
    std::vector<JUXNode*> order;
    std::vector<JUXNode*> ready;
    for (const auto& n : nodes)
        if (indegree[n.get()] == 0)
            ready.push_back(n.get());
    // The list grows while it is walked, hence an index, which stays valid when the vector
    // reallocates.
    for (size_t i = 0; i < ready.size(); ++i) {
        order.push_back(ready[i]);
        for (JUXNode* t : next[ready[i]])
            if (--indegree[t] == 0)
                ready.push_back(t);
    }
    for (const auto& n : nodes) // nodes on a cycle, in creation order
        if (std::find(order.begin(), order.end(), n.get()) == order.end())
            order.push_back(n.get());
    m_order = order;
    m_orderValid = true;
    return order;
}

std::set<JUXNode*> JUXGraph::restingNodes(const std::vector<JUXNode*>& order) const
{
    // A node rests when every connection it feeds ends at a blocked input or
    // at a resting node. Downstream nodes come later in the order.
    std::set<JUXNode*> resting;
    bool anyBlocked = false;
    for (const auto& c : connections)
        anyBlocked = anyBlocked || c.in->port->blocked;
    if (!anyBlocked)
        return resting;
    // Walking backwards settles the consumers before their producers. With A to B to C and the
    // input of C blocked, B rests first and then A does too; if A also feeds an unblocked D, A
    // keeps working. A node that feeds nothing never rests.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        JUXNode* n = *it;
        bool feeds = false, feedsActive = false;
        for (const auto& c : connections) {
            if (c.out->port->node != n)
                continue;
            feeds = true;
            JUXNode* to = c.in->port->node;
            if (!c.in->port->blocked && to && !resting.count(to))
                feedsActive = true;
        }
        if (feeds && !feedsActive)
            resting.insert(n);
    }
    return resting;
}

void JUXGraph::fail(JUXNode* node, const std::string& message)
{
    lastError = node ? "node '" + node->name + "' (" + node->type + "): " + message : message;
    context->error(lastError);
}

// Returns 1 for a good slice and 0 for a failed one. The first failure ends the slice, so nodes
// later in the order do not run in it.
int JUXGraph::work()
{
    jux::ContextScope scope(context.get());
    ++slices;
    // Keep the graph alive even if a callback releases the caller's last reference.
    Ref<JUXGraph> self = Ref<JUXGraph>::share(this);
    std::vector<JUXNode*> order = workOrder();
    std::set<JUXNode*> resting = restingNodes(order);
    const uint64_t before = progressMark();
    for (JUXNode* node : order) {
        if (node->finishedForNow || resting.count(node))
            continue;
        // Holds the node for the length of its turn, as its own callback may cause other
        // references to it to be dropped.
        Ref<JUXNode> keep = Ref<JUXNode>::share(node);
        try {
            bool ok = true;
            // A built-in behaviour takes precedence over a program's work function; a node with
            // neither counts as successful and still has its connectors served.
            if (node->behaviour)
                ok = node->behaviour->work();
            else if (node->workFunc)
                ok = node->workFunc(node) != 0;
            if (!ok) {
                fail(node, "the node's work failed");
                return 0;
            }
            if (node->finishedForNow)
                continue;
            for (const auto& port : node->ports) {
                if (port->direction != JUX_PORT_IN)
                    continue;
                // Walks a copy because a callback may connect the port further and so change the
                // original vector. A connector's function is called at most once per slice, and
                // only when its queue holds something.
                for (JUXPortConnector* c : std::vector<JUXPortConnector*>(port->connectors))
                    if (c->workFunc && !c->queue->items.empty() && !c->workFunc(c)) {
                        fail(node, "the work of the connector at port '" + port->name + "' failed");
                        return 0;
                    }
            }
        } catch (const std::exception& e) {
            fail(node, e.what());
            return 0;
        } catch (...) {
            fail(node, "unknown failure");
            return 0;
        }
    }
    // A slice in which nothing moved and nothing waits on a timer, another
    // thread or a paused node will be followed by the same slice for ever: the graph waits for
    // something that never comes. Say so instead of spinning.
    if (progressMark() == before && !finishedForNow() && !anyNodeWaiting()) {
        fail(nullptr, "the graph makes no progress: a node waits for input that never comes");
        return 0;
    }
    return 1;
}

bool JUXGraph::anyNodeWaiting() const
{
    for (const auto& n : nodes)
        if (!n->finishedForNow && n->behaviour && n->behaviour->waiting())
            return true;
    // A queue waits when the node that is to move it next is finished for
    // now by the program's hand: entries held for a paused consumer, or an
    // empty queue fed by a paused program node. (Built-in nodes finish at the
    // end of their stream; nothing comes after that.)
    for (const auto& c : connections) {
        const JUXNode* from = c.out->port->node;
        const JUXNode* to = c.in->port->node;
        if (!from || !to)
            continue;
        // Example: a paused consumer with one entry queued is a wait, and so is an empty queue
        // after a paused program node. An empty queue after a finished built-in node is not.
        bool held = !c.in->queue->items.empty();
        if (held && to->finishedForNow)
            return true;
        if (!held && !to->finishedForNow && from->finishedForNow && !from->behaviour)
            return true;
    }
    return false;
}

uint64_t JUXGraph::progressMark() const
{
    uint64_t mark = 0;
    for (const auto& c : connections)
        mark += c.in->queue->traffic;
    // Multiplying by 3 makes the mark depend on which node changed. With a traffic sum of 5 and
    // two nodes without progress counts, none finished gives 45, only the first finished 48, only
    // the second 46. Unsigned arithmetic wraps on overflow, which is harmless as marks are only
    // compared for equality.
    for (const auto& n : nodes)
        mark = mark * 3 + (n->finishedForNow ? 1 : 0) + (n->behaviour ? n->behaviour->progress() : 0);
    return mark;
}

void JUXGraph::resetDownstream(JUXNode* from)
{
    std::vector<JUXNode*> todo{from};
    // The starting node counts as seen, so on a cycle it is not reset itself, and the walk ends.
    std::set<JUXNode*> seen{from};
    while (!todo.empty()) {
        JUXNode* n = todo.back();
        todo.pop_back();
        for (const auto& c : connections) {
            if (c.out->port->node != n)
                continue;
            // The queue is emptied even when the node below was already reached another way;
            // upstreamReset(), in contrast, is called once per node.
            c.out->queue->clear();
            JUXNode* next = c.in->port->node;
            if (next && seen.insert(next).second) {
                if (next->behaviour)
                    next->behaviour->upstreamReset();
                todo.push_back(next);
            }
        }
    }
}

// True for a graph without nodes, so working an empty graph succeeds instead of being reported as
// a stall.
bool JUXGraph::finishedForNow() const
{
    for (const auto& n : nodes)
        if (!n->finishedForNow)
            return false;
    return true;
}

// Names, types and the error text come from outside and are escaped; the numbers need no escaping.
// A port whose node is gone appears with "?" as the node name.
std::string JUXGraph::toXml() const
{
    std::string out = "<graph kind=\"" + std::string(kind == JUX_GRAPH_READER ? "reader" : "encoding") +
                      "\" slices=\"" + std::to_string(slices) + "\" finishedfornow=\"" +
                      (finishedForNow() ? "1" : "0") + "\">\n";
    for (const auto& n : nodes) {
        out += "  <node id=\"" + std::to_string(n->id) + "\" name=\"" + jux::xmlEscape(n->name) +
               "\" type=\"" + jux::xmlEscape(n->type) + "\" finishedfornow=\"" +
               (n->finishedForNow ? "1" : "0") + "\"" + (n->boxed ? " boxed=\"1\"" : "") + ">\n";
        for (const auto& p : n->ports) {
            out += "    <port id=\"" + std::to_string(p->id) + "\" name=\"" + jux::xmlEscape(p->name) +
                   "\" direction=\"" + (p->direction == JUX_PORT_OUT ? "out" : "in") + "\" connections=\"" +
                   std::to_string(p->connectors.size()) + "\"";
            if (JUXTable* d = p->descriptionTable()) {
                out += ">\n";
                d->writeXml(out, 6);
                out += "    </port>\n";
            } else {
                out += "/>\n";
            }
        }
        out += "  </node>\n";
    }
    for (const auto& c : connections) {
        const JUXPort* from = c.out->port.get();
        const JUXPort* to = c.in->port.get();
        out += "  <connection from=\"" +
               jux::xmlEscape((from->node ? from->node->name : "?") + ":" + from->name) + "\" to=\"" +
               jux::xmlEscape((to->node ? to->node->name : "?") + ":" + to->name) + "\" queued=\"" +
               std::to_string(c.in->queue->items.size()) + "\" max=\"" +
               std::to_string(c.in->queue->maxEntries) + "\"/>\n";
    }
    if (!lastError.empty())
        out += "  <lasterror>" + jux::xmlEscape(lastError) + "</lasterror>\n";
    out += "</graph>\n";
    return out;
}

Ref<JUXTable> JUXGraph::statusTable() const
{
    auto t = jux::newTable();
    t->set("slices", int64_t(slices));
    t->set("finishedfornow", int64_t(finishedForNow()));
    if (!lastError.empty())
        t->set("lasterror", lastError);
    for (const auto& n : nodes) {
        auto s = jux::newTable();
        s->set("name", n->name);
        s->set("type", n->type);
        s->set("finishedfornow", int64_t(n->finishedForNow));
        if (n->behaviour)
            n->behaviour->describeState(*s);
        // The id is part of the key because names may repeat: node 7 appears as "node.7".
        t->set("node." + std::to_string(n->id), Ref<JUXValue>(std::move(s)));
    }
    return t;
}
