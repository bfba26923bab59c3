// The jux_ C functions. No exception leaves this file: every entry point
// catches everything and answers with its failure value.
#include "Graph.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using jux::Ref;

namespace {

// Records why a call failed in the context in reach: the one given, else the
// one whose graph this thread is working.
void recordFailure(JUXContext* ctx, const char* why) noexcept
{
    // Entry points without a context argument, such as the table setters, pass null, so their
    // failures land in the context current on this thread.
    if (!ctx)
        ctx = jux::currentContext();
    // With no context in reach the message is dropped, and the caller has only the failure value
    // to go by.
    if (!ctx)
        return;
    // Recording builds text and may itself throw, for example when memory runs out. This function
    // is noexcept, so an exception leaving it would end the process.
    try {
        ctx->error(why);
    } catch (...) {
    }
}

// Runs f and returns its result; if it throws, the text goes to recordFailure and the caller gets
// the failure value. R is deduced from that value, so callers whose literal has another type name
// R themselves: a plain 0 would make it int and cut a 64-bit node id, hence guarded<uint64_t>.
template <class R, class F> R guarded(JUXContext* ctx, R failure, F&& f)
{
    try {
        return f();
    } catch (const std::exception& e) {
        recordFailure(ctx, e.what());
    } catch (...) {
        recordFailure(ctx, "unknown failure");
    }
    return failure;
}

// The same for calls without a result: after an exception the caller simply goes on, so any
// cleanup that must happen belongs behind this call, as in jux_destroy.
template <class F> void guardedVoid(JUXContext* ctx, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        recordFailure(ctx, e.what());
    } catch (...) {
        recordFailure(ctx, "unknown failure");
    }
}

// Accepts null so that an entry point can call guarded before the graph has been checked. The
// pointer is borrowed; no reference is added.
JUXContext* graphContext(const JUXGraph* graph)
{
    return graph ? graph->context.get() : nullptr;
}

// The cast from void* adjusts nothing, so it relies on the JUXObject part sitting at the very
// start of each handle type.
JUXObject* obj(void* p)
{
    return static_cast<JUXObject*>(p);
}

// Turns a borrowed pointer into the new reference that the API promises its callers. Null passes
// through, so getters can wrap lookups that may find nothing.
template <class T> T* retain(T* p)
{
    if (p)
        p->addRef();
    return p;
}

// Looks among the context's plug-ins first and then among the built-in types, so a plug-in
// registered under a built-in type's name takes its place. Null arguments give 0 without an error
// entry; the other failures found here are recorded. Exceptions not handled here end in the
// guarded call of the two entry points.
uint64_t createNode(JUXGraph* graph, const char* type, void* argument, bool boxed)
{
    if (!graph || !type)
        return 0;
    JUXContext* ctx = graph->context.get();
    jux::ContextScope scope(ctx);
    std::string name(type);
    auto pit = ctx->plugins.find(name);
    if (pit != ctx->plugins.end()) {
        // The extra reference keeps the plug-in alive during its own callback, which may call
        // jux_removePlugin and so erase the map entry behind pit.
        Ref<JUXPlugin> plugin = pit->second;
        if (!plugin->createNodeFunc) {
            ctx->error("the plug-in '" + name + "' cannot create nodes");
            return 0;
        }
        uint64_t id = plugin->createNodeFunc(plugin.get(), graph, argument);
        // An id that findNode does not know in this graph is still returned, only without the
        // boxed mark. The mark is only ever added: if the plug-in made its node with
        // jux_graphDirectCreateNodeInBox and the outer call is unboxed, the node stays boxed.
        if (id == 0)
            ctx->error("the plug-in '" + name + "' did not create a node");
        else if (JUXNode* n = graph->findNode(id))
            n->boxed = n->boxed || boxed;
        return id;
    }
    for (const auto& t : jux::nodeTypes()) {
        if (name != t.name)
            continue;
        // An empty module name marks a type that is available without loading anything.
        if (*t.module && !ctx->modules.count(t.module)) {
            ctx->error("the node type '" + name + "' needs the module '" + std::string(t.module) +
                       ".dll', which is not loaded");
            return 0;
        }
        // The node must exist first because t.create receives it. The type also serves as the
        // node's name, so two nodes of one type share a name and are told apart by id.
        JUXNode* node = graph->addNode(name, name);
        node->boxed = boxed;
        try {
            node->behaviour = t.create(node);
            node->behaviour->node = node;
        } catch (const std::exception& e) {
            ctx->error("cannot create a node of type '" + name + "': " + e.what());
            // Takes the half-built node out again. This holds only while addNode appends at the
            // end and t.create adds no further nodes to the graph.
            graph->nodes.pop_back();
            return 0;
        }
        return node->id;
    }
    ctx->error("unknown node type '" + name + "'");
    return 0;
}

} // namespace

extern "C" {

void jux_addRef(void* object)
{
    if (object)
        obj(object)->addRef();
}

void jux_release(void* object)
{
    if (object)
        obj(object)->release();
}

// Zero means success here, unlike in most functions of this API, so the failure value is 1. On
// failure *context is left untouched.
int jux_create(JUXContext** context)
{
    if (!context)
        return 1;
    return guarded(nullptr, 1, [&] {
        // Runs on every creation, and contexts may be created on several threads, so this call has
        // to bear repetition and concurrent use.
        jux::installFfmpegLog();
        *context = new JUXContext();
        return 0;
    });
}

void jux_destroy(JUXContext* context)
{
    if (!context)
        return;
    // The destroy functions run while the creator's reference still holds the context, so they can
    // use it. If one throws, the error is recorded and the release below still happens.
    guardedVoid(context, [&] { context->clearPlugins(); });
    context->release();
}

int jux_loadPluginModule(JUXContext* context, const char* name)
{
    if (!context || !name)
        return 0;
    return guarded(context, 0, [&] {
        std::string module = jux::moduleForLoadName(name);
        if (module.empty()) {
            context->error("unknown module '" + std::string(name) + "'");
            return 0;
        }
        // Stores the name as moduleForLoadName returns it, which has to match t.module in
        // createNode. That form carries no extension, as the error text there appends ".dll"
        // itself.
        context->modules.insert(module);
        return 1;
    });
}

JUXError* jux_getLastError(JUXContext* context)
{
    if (!context)
        return nullptr;
    return guarded<JUXError*>(nullptr, nullptr, [&]() -> JUXError* {
        // The new error object is built from lastError under the lock, so a writer holding the
        // same mutex cannot change it halfway. The caller gets its own object to release.
        std::lock_guard<std::mutex> lock(context->errorMutex);
        if (!context->hasError)
            return nullptr;
        return new JUXError(context->lastError);
    });
}

// The text belongs to the error object, so the pointer ends with its last reference. Null gives an
// empty string, which can be printed without a check.
const char* jux_errorGetMessage(JUXError* error)
{
    return error ? error->message.c_str() : "";
}

JUXLog* jux_getLog(JUXContext* context)
{
    return context ? retain(context->log.get()) : nullptr;
}

JUXString* jux_logGetText(JUXLog* log)
{
    if (!log)
        return nullptr;
    return guarded<JUXString*>(nullptr, nullptr, [&] { return new JUXString(log->text()); });
}

const char* jux_stringGetValue(JUXString* string)
{
    return string ? string->value.c_str() : "";
}

// Reads the kind tag to learn what the handle is, then walks from port to node to graph. These
// back links are plain pointers without a reference and may be null, in which case the answer is
// null.
JUXContext* jux_objectGetContext(void* object)
{
    if (!object)
        return nullptr;
    JUXObject* o = obj(object);
    JUXGraph* g = nullptr;
    switch (o->kind) {
    case JuxKind::Context:
        return retain(static_cast<JUXContext*>(o));
    case JuxKind::Graph:
        g = static_cast<JUXGraph*>(o);
        break;
    case JuxKind::Node:
        g = static_cast<JUXNode*>(o)->graph;
        break;
    case JuxKind::Port: {
        JUXNode* n = static_cast<JUXPort*>(o)->node;
        g = n ? n->graph : nullptr;
        break;
    }
    default:
        break;
    }
    return g ? retain(g->context.get()) : nullptr;
}

JUXGraph* jux_newGraph(JUXContext* context, int kind)
{
    if (!context)
        return nullptr;
    return guarded<JUXGraph*>(context, nullptr, [&] { return new JUXGraph(context, kind); });
}

uint64_t jux_graphDirectCreateNode(JUXGraph* graph, const char* type, void* argument)
{
    return guarded<uint64_t>(graphContext(graph), 0,
                             [&] { return createNode(graph, type, argument, false); });
}

uint64_t jux_graphDirectCreateNodeInBox(JUXGraph* graph, const char* type, void* argument)
{
    return guarded<uint64_t>(graphContext(graph), 0, [&] { return createNode(graph, type, argument, true); });
}

int jux_graphAddNewStaticCommandNode(JUXGraph* graph, const char* kind, JUXTable* table, const char* name,
                                     uint64_t* nodeId)
{
    // Cleared before any check, so the caller reads 0 after every failure.
    if (nodeId)
        *nodeId = 0;
    if (!graph || !kind || !table || !name)
        return 0;
    return guarded(graph->context.get(), 0, [&] {
        std::string k(kind);
        if (k != "read" && k != "write") {
            graph->context->error("unknown static command node kind '" + k + "'");
            return 0;
        }
        JUXNode* node = graph->addNode(name, "staticcommand." + k);
        // Nothing here gives the node a behaviour or work function that could set this flag later.
        // Left unfinished, it could keep jux_graphGetFinishedForNow from ever reporting the graph
        // as done.
        node->finishedForNow = true;
        JUXPort* port = node->addPort(JUX_PORT_OUT, name);
        // The table is shared, not copied: changes the caller makes to it afterwards show in the
        // port's description.
        port->description = Ref<JUXValue>::share(table);
        // Lifts the default limit of one connection, so a single command node can serve several
        // ports.
        port->maxConnections = -1;
        if (nodeId)
            *nodeId = node->id;
        return 1;
    });
}

uint64_t jux_graphFindNode(JUXGraph* graph, const char* name)
{
    if (!graph || !name)
        return 0;
    for (const auto& n : graph->nodes)
        if (n->name == name)
            return n->id;
    return 0;
}

uint64_t jux_graphFindNodePort(JUXGraph* graph, uint64_t node, const char* name)
{
    if (!graph || !name)
        return 0;
    JUXNode* n = graph->findNode(node);
    if (!n)
        return 0;
    // 0 stands for "none" in all lookups, so no node or port may ever get the id 0.
    JUXPort* p = n->findPort(name);
    return p ? p->id : 0;
}

int jux_graphCreateConnection(JUXGraph* graph, uint64_t portA, uint64_t portB)
{
    if (!graph)
        return 0;
    return guarded(graph->context.get(), 0, [&] { return graph->connect(portA, portB) ? 1 : 0; });
}

int jux_graphDoNodeCommand(JUXGraph* graph, uint64_t node, JUXTable* command)
{
    if (!graph || !command)
        return 0;
    return guarded(graph->context.get(), 0, [&] {
        jux::ContextScope scope(graph->context.get());
        JUXNode* n = graph->findNode(node);
        if (!n) {
            graph->context->error("node command: no node with id " + std::to_string(node));
            return 0;
        }
        // createNode attaches a behaviour to built-in types. Nodes from jux_graphAddNewNode and
        // static command nodes are given none here and end up in this branch.
        if (!n->behaviour) {
            graph->context->error("node command: the node '" + n->name + "' takes no commands");
            return 0;
        }
        try {
            if (n->behaviour->command(*command)) {
                // After a seek, say "presentationtime" = 12.5, whatever the nodes behind n still
                // hold belongs to the old position. They are reset only once n has accepted the
                // command; a refused seek leaves them as they are.
                if (command->getString("command") == "skiptotime")
                    graph->resetDownstream(n);
                return 1;
            }
            graph->context->error("node command '" + command->getString("command") + "' refused by '" +
                                  n->name + "'");
        } catch (const std::exception& e) {
            // Caught here rather than in guarded, because only here is the failing node known and
            // can be passed to graph->fail.
            graph->fail(n, std::string("command failed: ") + e.what());
        }
        return 0;
    });
}

int jux_graphWork(JUXGraph* graph)
{
    if (!graph)
        return 0;
    return guarded(graph->context.get(), 0, [&] { return graph->work(); });
}

// A null graph counts as not finished, so a loop waiting for this must also stop when
// jux_graphWork returns 0.
int jux_graphGetFinishedForNow(JUXGraph* graph)
{
    return graph && graph->finishedForNow() ? 1 : 0;
}

JUXString* jux_graphToXMLString(JUXGraph* graph)
{
    if (!graph)
        return nullptr;
    return guarded<JUXString*>(graph->context.get(), nullptr, [&] { return new JUXString(graph->toXml()); });
}

JUXTable* jux_graphGetStatusTable(JUXGraph* graph)
{
    if (!graph)
        return nullptr;
    // detach hands the reference held by the temporary Ref to the caller; with get() the Ref would
    // drop it at the end of the statement.
    return guarded<JUXTable*>(graph->context.get(), nullptr, [&] { return graph->statusTable().detach(); });
}

int jux_graphGetNodeCount(JUXGraph* graph)
{
    return graph ? int(graph->nodes.size()) : 0;
}

JUXNode* jux_graphGetNode(JUXGraph* graph, int index)
{
    if (!graph || index < 0 || index >= int(graph->nodes.size()))
        return nullptr;
    return retain(graph->nodes[size_t(index)].get());
}

// The context serves only to record a failure. The table is not tied to it, so null is accepted
// and a table can be used with any context; the same goes for jux_newList.
JUXTable* jux_newTable(JUXContext* context)
{
    return guarded<JUXTable*>(context, nullptr, [] { return new JUXTable(); });
}

int jux_tableSetString(JUXTable* table, const char* key, const char* value)
{
    if (!table || !key || !value)
        return 0;
    return guarded(nullptr, 0, [&] {
        // The std::string copies the text, so the caller may free its buffer right after the call.
        table->set(key, std::string(value));
        return 1;
    });
}

int jux_tableSetInt(JUXTable* table, const char* key, int64_t value)
{
    if (!table || !key)
        return 0;
    return guarded(nullptr, 0, [&] {
        table->set(key, value);
        return 1;
    });
}

int jux_tableSetDouble(JUXTable* table, const char* key, double value)
{
    if (!table || !key)
        return 0;
    return guarded(nullptr, 0, [&] {
        table->set(key, value);
        return 1;
    });
}

int jux_tableSetFract(JUXTable* table, const char* key, int64_t whole, int64_t numerator, int64_t denominator)
{
    // A zero denominator would make the value undefined as soon as it is read as a number, so it
    // is kept out of the table.
    if (!table || !key || denominator == 0)
        return 0;
    return guarded(nullptr, 0, [&] {
        // The parts are stored as given: 29 + 97/100 becomes {29, 97, 100}.
        table->set(key, jux::Fract{whole, numerator, denominator});
        return 1;
    });
}

int jux_tableSet(JUXTable* table, const char* key, JUXValue* value)
{
    // A table holding itself would own a reference to itself, so its count could not fall to zero.
    if (!table || !key || !value || value == table)
        return 0;
    return guarded(nullptr, 0, [&] {
        table->set(key, Ref<JUXValue>::share(value));
        return 1;
    });
}

int jux_tableSetData(JUXTable* table, const char* key, const void* data, size_t size)
{
    // A null pointer is accepted together with size 0 and stores an empty block.
    if (!table || !key || (!data && size))
        return 0;
    return guarded(nullptr, 0, [&] {
        table->set(key, jux::makeCopiedData(data, size));
        return 1;
    });
}

int jux_tableSetSharedData(JUXTable* table, const char* key, const void* data, size_t size,
                           jux_DataReleaseFunc release, void* opaque)
{
    // The owner is set up before the arguments are checked, so a call rejected below also runs
    // release, simply by letting the owner go. A shared_ptr calls its deleter for a null pointer
    // too, so release runs even when opaque is null.
    std::shared_ptr<void> owner;
    try {
        owner = std::shared_ptr<void>(opaque, [release](void* p) {
            if (release)
                release(p);
        });
    } catch (...) {
        if (release)
            release(opaque);
        return 0;
    }
    if (!table || !key || (!data && size))
        return 0;
    return guarded(nullptr, 0, [&] {
        auto block = std::make_shared<jux::DataBlock>();
        block->data = static_cast<const uint8_t*>(data);
        block->size = size;
        // The block takes a share of the owner. On success the local share ends with this function
        // and the block's remains; if storing throws, both go and release runs once.
        block->owner = owner;
        table->set(key, jux::DataRef(block));
        return 1;
    });
}

int64_t jux_tableGetInt(JUXTable* table, const char* key, int64_t defaultValue)
{
    return table && key ? table->getInt(key, defaultValue) : defaultValue;
}

double jux_tableGetDouble(JUXTable* table, const char* key, double defaultValue)
{
    return table && key ? table->getDouble(key, defaultValue) : defaultValue;
}

// Each output pointer may be null if that part is not wanted. When 0 is returned none of them has
// been written.
int jux_tableGetFract(JUXTable* table, const char* key, int64_t* whole, int64_t* numerator,
                      int64_t* denominator)
{
    jux::Fract f;
    if (!table || !key || !table->getFract(key, f))
        return 0;
    if (whole)
        *whole = f.whole;
    if (numerator)
        *numerator = f.num;
    if (denominator)
        *denominator = f.den;
    return 1;
}

const char* jux_tableGetString(JUXTable* table, const char* key)
{
    if (!table || !key)
        return nullptr;
    const JUXTable::Entry* e = table->find(key);
    // Only entries stored as strings match; there is no conversion. A key set with jux_tableSetInt
    // to 25 gives null, not "25".
    auto s = e ? std::get_if<std::string>(e) : nullptr;
    return s ? s->c_str() : nullptr;
}

JUXValue* jux_tableGet(JUXTable* table, const char* key)
{
    if (!table || !key)
        return nullptr;
    const JUXTable::Entry* e = table->find(key);
    // Numbers, strings and data also give null here, so null does not prove that the key is
    // absent; jux_tableHasKey tells.
    auto v = e ? std::get_if<Ref<JUXValue>>(e) : nullptr;
    return v ? retain(v->get()) : nullptr;
}

int jux_tableGetData(JUXTable* table, const char* key, const void** data, size_t* size, int, int)
{
    if (!table || !key)
        return 0;
    // This reference lasts only for the call. Afterwards the table's own entry keeps the bytes
    // behind *data alive.
    jux::DataRef d = table->getData(key);
    if (!d)
        return 0;
    if (data)
        *data = d->data;
    if (size)
        *size = d->size;
    return 1;
}

int jux_tableHasKey(JUXTable* table, const char* key)
{
    return table && key && table->has(key) ? 1 : 0;
}

JUXString* jux_tableToXMLString(JUXContext* context, JUXTable* table)
{
    if (!table)
        return nullptr;
    return guarded<JUXString*>(context, nullptr, [&] {
        std::string out;
        table->writeXml(out, 0);
        return new JUXString(out);
    });
}

JUXValue* jux_asValue(void* tableOrList)
{
    if (!tableOrList)
        return nullptr;
    JUXObject* o = obj(tableOrList);
    // A void* carries no type, so the kind tag decides. Without this check the cast below would
    // treat, say, a graph as a value.
    if (o->kind != JuxKind::Table && o->kind != JuxKind::List)
        return nullptr;
    return retain(static_cast<JUXValue*>(o));
}

// Returns the same object with one more reference and does not use up the value. jux_newTable,
// then jux_asValue, then jux_asTable leave three references on one table, so three jux_release
// calls are due.
JUXTable* jux_asTable(JUXValue* value)
{
    return value && value->kind == JuxKind::Table ? retain(static_cast<JUXTable*>(value)) : nullptr;
}

JUXList* jux_asList(JUXValue* value)
{
    return value && value->kind == JuxKind::List ? retain(static_cast<JUXList*>(value)) : nullptr;
}

JUXList* jux_newList(JUXContext* context)
{
    return guarded<JUXList*>(context, nullptr, [] { return new JUXList(); });
}

int jux_listAdd(JUXList* list, JUXValue* value)
{
    // Adding a list to itself is refused for the same reason as in jux_tableSet. The result 0 is
    // the same as for a full list.
    if (!list || !value || value == list)
        return 0;
    return guarded(nullptr, 0, [&] { return list->add(value) ? 1 : 0; });
}

JUXValue* jux_listRemoveFirst(JUXList* list)
{
    // The reference moves out to the caller, who must release it; an empty Ref becomes null.
    return list ? list->removeFirst().detach() : nullptr;
}

JUXValue* jux_listGet(JUXList* list, int index)
{
    if (!list || index < 0 || index >= int(list->items.size()))
        return nullptr;
    return retain(list->items[size_t(index)].get());
}

int jux_listGetEntryCount(JUXList* list)
{
    return list ? int(list->items.size()) : 0;
}

void jux_listSetMaxEntryCount(JUXList* list, int maxEntries)
{
    // Negative numbers all become -1, so -5 also means no limit, while 0 stays a real limit. Only
    // the limit is set; entries already beyond it are not removed here.
    if (list)
        list->maxEntries = maxEntries < 0 ? -1 : maxEntries;
}

JUXPlugin* jux_newPlugin(JUXContext* context, const char* name)
{
    if (!context || !name)
        return nullptr;
    return guarded<JUXPlugin*>(context, nullptr, [&]() -> JUXPlugin* {
        if (context->plugins.count(name)) {
            context->error("a plug-in named '" + std::string(name) + "' is already registered");
            return nullptr;
        }
        // adopt takes over the reference from creation without adding one, the map then adds its
        // own, and detach gives the first to the caller. If the map insertion throws, the Ref
        // frees the plug-in.
        auto plugin = Ref<JUXPlugin>::adopt(new JUXPlugin());
        plugin->name = name;
        context->plugins[name] = plugin;
        return plugin.detach();
    });
}

void jux_pluginSetUserData(JUXPlugin* plugin, void* data)
{
    // The pointer is only stored and not freed by these functions; the program frees it, for
    // example in the destroy function. The same holds for the user data of nodes, ports and
    // connectors.
    if (plugin)
        plugin->userData = data;
}

void* jux_pluginGetUserData(JUXPlugin* plugin)
{
    return plugin ? plugin->userData : nullptr;
}

void jux_pluginSetDestroyFunc(JUXPlugin* plugin, jux_PluginDestroyFunc func)
{
    if (plugin)
        plugin->destroyFunc = func;
}

void jux_pluginSetDirectCreateNodeFunc(JUXPlugin* plugin, jux_PluginCreateNodeFunc func)
{
    if (plugin)
        plugin->createNodeFunc = func;
}

JUXPlugin* jux_findPluginWithName(JUXContext* context, const char* name)
{
    if (!context || !name)
        return nullptr;
    auto it = context->plugins.find(name);
    return it == context->plugins.end() ? nullptr : retain(it->second.get());
}

int jux_removePlugin(JUXContext* context, JUXPlugin* plugin)
{
    if (!context || !plugin)
        return 0;
    return guarded(context, 0, [&] {
        auto it = context->plugins.find(plugin->name);
        // The name alone is not enough: the plug-in may belong to another context, or have been
        // removed and its name taken by a new one. Only the very object registered here is
        // removed.
        if (it == context->plugins.end() || it->second.get() != plugin)
            return 0;
        // The map's reference may be the last one, so this keeps the plug-in alive through its
        // destroy function. Erasing first means that function finds the name free and cannot
        // trigger a second removal.
        Ref<JUXPlugin> keep = it->second;
        context->plugins.erase(it);
        keep->runDestroy();
        return 1;
    });
}

JUXNode* jux_graphAddNewNode(JUXGraph* graph, const char* name)
{
    if (!graph || !name)
        return nullptr;
    // The graph keeps its own hold on the node; the caller's reference comes on top and must be
    // released separately.
    return guarded<JUXNode*>(graph->context.get(), nullptr,
                             [&] { return retain(graph->addNode(name, name)); });
}

JUXPort* jux_nodeAddNewPort(JUXNode* node, int direction, const char* name)
{
    // Port names must be unique within a node across both directions, because
    // jux_graphFindNodePort searches by name alone. A duplicate gives null without an error entry.
    if (!node || !name || node->findPort(name))
        return nullptr;
    return guarded<JUXPort*>(graphContext(node->graph), nullptr,
                             [&] { return retain(node->addPort(direction, name)); });
}

void jux_nodeSetUserData(JUXNode* node, void* data)
{
    if (node)
        node->userData = data;
}

void* jux_nodeGetUserData(JUXNode* node)
{
    return node ? node->userData : nullptr;
}

void jux_nodeSetWorkFunc(JUXNode* node, jux_NodeWorkFunc func)
{
    if (node)
        node->workFunc = func;
}

void jux_nodeSetDestroyFunc(JUXNode* node, jux_NodeDestroyFunc func)
{
    if (node)
        node->destroyFunc = func;
}

void jux_nodeSetFinishedForNow(JUXNode* node, int finished)
{
    if (node)
        node->finishedForNow = finished != 0;
}

int jux_nodeGetFinishedForNow(JUXNode* node)
{
    return node && node->finishedForNow ? 1 : 0;
}

uint64_t jux_nodeGetID(JUXNode* node)
{
    return node ? node->id : 0;
}

const char* jux_nodeGetName(JUXNode* node)
{
    return node ? node->name.c_str() : "";
}

JUXGraph* jux_nodeGetGraph(JUXNode* node)
{
    return node ? retain(node->graph) : nullptr;
}

void jux_portSetDescription(JUXPort* port, JUXValue* description)
{
    if (port)
        port->description = Ref<JUXValue>::share(description);
}

JUXValue* jux_portGetDescription(JUXPort* port)
{
    return port ? retain(port->description.get()) : nullptr;
}

void jux_portSetUserData(JUXPort* port, void* data)
{
    if (port)
        port->userData = data;
}

void* jux_portGetUserData(JUXPort* port)
{
    return port ? port->userData : nullptr;
}

void jux_portSetMinConnections(JUXPort* port, int count)
{
    // Negative counts become 0 here, whereas jux_portSetMaxConnections turns them into -1 for "no
    // limit".
    if (port)
        port->minConnections = std::max(0, count);
}

void jux_portSetMaxConnections(JUXPort* port, int count)
{
    if (port)
        port->maxConnections = count < 0 ? -1 : count;
}

void jux_portSetOnConnectFunc(JUXPort* port, jux_PortConnectFunc func)
{
    if (port)
        port->onConnect = func;
}

JUXNode* jux_portGetNode(JUXPort* port)
{
    return port ? retain(port->node) : nullptr;
}

uint64_t jux_portGetID(JUXPort* port)
{
    return port ? port->id : 0;
}

JUXList* jux_portConnectorGetQueue(JUXPortConnector* connector)
{
    return connector ? retain(connector->queue.get()) : nullptr;
}

JUXPort* jux_portConnectorGetPort(JUXPortConnector* connector)
{
    // The connector holds the other port through a Ref, unlike a port, which points to its node
    // without a reference.
    return connector ? retain(connector->peer.get()) : nullptr;
}

void jux_portConnectorSetWorkFunc(JUXPortConnector* connector, jux_ConnectorWorkFunc func)
{
    if (connector)
        connector->workFunc = func;
}

void jux_portConnectorSetUserData(JUXPortConnector* connector, void* data)
{
    if (connector)
        connector->userData = data;
}

void* jux_portConnectorGetUserData(JUXPortConnector* connector)
{
    return connector ? connector->userData : nullptr;
}

} // extern "C"
