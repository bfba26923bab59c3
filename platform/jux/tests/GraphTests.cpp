// The object model, tables and lists, plug-ins, connections and graph work.
#include "JuxTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace juxtest;

namespace {

// This takes over the caller's reference. The characters are copied before the release because the
// pointer belongs to the string object.
std::string text(JUXString* s)
{
    std::string v = jux_stringGetValue(s);
    jux_release(s);
    return v;
}

TEST(Tables, KeepValuesAndConvertNumbers)
{
    Held<JUXTable> t(jux_newTable(nullptr));
    ASSERT_TRUE(jux_tableSetInt(t, "width", 1280));
    ASSERT_TRUE(jux_tableSetDouble(t, "wantvideo", 1.0));
    ASSERT_TRUE(jux_tableSetFract(t, "framerate", 0, 30000, 1001));
    ASSERT_TRUE(jux_tableSetString(t, "uri", "file:///tmp/a%20b.avi"));
    EXPECT_EQ(jux_tableGetInt(t, "width", -1), 1280);
    // Numbers convert both ways: an integer can be read as a double, and the double 1.0 reads back
    // as the integer 1.
    EXPECT_EQ(jux_tableGetDouble(t, "width", -1), 1280.0);
    EXPECT_EQ(jux_tableGetInt(t, "wantvideo", 0), 1);
    // A fraction is a whole part plus numerator over denominator, here 0 + 30000 / 1001, which is
    // about 29.970.
    EXPECT_NEAR(jux_tableGetDouble(t, "framerate", 0), 29.97, 0.001);
    EXPECT_EQ(jux_tableGetInt(t, "missing", 42), 42);
    // An entry of the wrong type behaves like a missing one: the caller gets its own default back
    // and no error.
    EXPECT_EQ(jux_tableGetDouble(t, "uri", -1.5), -1.5);
    EXPECT_STREQ(jux_tableGetString(t, "uri"), "file:///tmp/a%20b.avi");
    int64_t w = -1, n = 0, d = 0;
    ASSERT_TRUE(jux_tableGetFract(t, "framerate", &w, &n, &d));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(n, 30000);
    EXPECT_EQ(d, 1001);
    // A zero denominator is refused when it is set, so readers do not have to guard against
    // dividing by it.
    EXPECT_FALSE(jux_tableSetFract(t, "bad", 0, 1, 0));
    ASSERT_TRUE(jux_tableSetInt(t, "width", 720)); // replaces, keeps its place
    EXPECT_EQ(jux_tableGetInt(t, "width", 0), 720);
}

TEST(Tables, CopyDataAndNestTablesButNotThemselves)
{
    Held<JUXTable> t(jux_newTable(nullptr));
    uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(jux_tableSetData(t, "data", bytes, sizeof bytes));
    // Changing the caller's array after the call shows that the table made its own copy: the byte
    // read back below is still 1.
    bytes[0] = 9;
    const void* p = nullptr;
    size_t size = 0;
    ASSERT_TRUE(jux_tableGetData(t, "data", &p, &size, 0, 0));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(static_cast<const uint8_t*>(p)[0], 1);
    EXPECT_FALSE(jux_tableGetData(t, "none", &p, &size, 0, 0));

    Held<JUXTable> inner(jux_newTable(nullptr));
    jux_tableSetString(inner, "format", "mpeg2.video");
    Held<JUXValue> v(jux_asValue(inner));
    ASSERT_TRUE(jux_tableSet(t, "contentdescription", v));
    Held<JUXValue> self(jux_asValue(t));
    // A table inside itself would be a reference cycle, which counting alone can never free, so
    // the attempt has to fail.
    EXPECT_FALSE(jux_tableSet(t, "self", self));
    // Both steps hand out a reference of their own, which is why each result gets a Held.
    Held<JUXValue> got(jux_tableGet(t, "contentdescription"));
    Held<JUXTable> gotTable(jux_asTable(got));
    ASSERT_TRUE(gotTable);
    EXPECT_STREQ(jux_tableGetString(gotTable, "format"), "mpeg2.video");
}

TEST(Tables, XmlListsKeysInTheOrderSet)
{
    Context ctx;
    Held<JUXTable> t(jux_newTable(ctx));
    // The same text goes under each key, and its markup characters must be escaped in the output.
    // The keys are not in alphabetical order, so a sorted listing would fail below.
    for (const char* k : {"portclass", "mediatype", "format", "bitrate"})
        jux_tableSetString(t, k, "x<&>");
    std::string xml = text(jux_tableToXMLString(ctx, t));
    size_t last = 0;
    for (const char* k : {"portclass", "mediatype", "format", "bitrate"}) {
        // The search includes the attribute name and the quotes, so it finds the key itself and
        // not a value or tag that happens to contain the word.
        size_t at = xml.find(std::string("key=\"") + k + "\"");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_NE(xml.find("x&lt;&amp;&gt;"), std::string::npos);
}

TEST(Lists, RefuseEntriesWhenFullAndKeepOrder)
{
    Held<JUXList> l(jux_newList(nullptr));
    // With room for one entry, the second add must fail without disturbing the first. This is the
    // behaviour that makes a full queue hold its producer back.
    jux_listSetMaxEntryCount(l, 1);
    Held<JUXTable> a(jux_newTable(nullptr)), b(jux_newTable(nullptr));
    jux_tableSetInt(a, "n", 1);
    jux_tableSetInt(b, "n", 2);
    Held<JUXValue> va(jux_asValue(a)), vb(jux_asValue(b));
    EXPECT_TRUE(jux_listAdd(l, va));
    EXPECT_FALSE(jux_listAdd(l, vb));
    EXPECT_EQ(jux_listGetEntryCount(l), 1);
    // A limit of -1 means no limit, and it takes effect on a list that already has entries.
    jux_listSetMaxEntryCount(l, -1);
    EXPECT_TRUE(jux_listAdd(l, vb));
    Held<JUXValue> first(jux_listRemoveFirst(l));
    Held<JUXTable> ft(jux_asTable(first));
    EXPECT_EQ(jux_tableGetInt(ft, "n", 0), 1);
    Held<JUXValue> lv(jux_asValue(l));
    // The value holds a list, so asking for a table gives null instead of a wrongly typed pointer.
    EXPECT_EQ(jux_asTable(lv), nullptr);
    Held<JUXValue> second(jux_listRemoveFirst(l));
    // Taking from an empty list gives null. Work functions such as takerWork use this to see that
    // nothing has arrived.
    EXPECT_EQ(jux_listRemoveFirst(l), nullptr);
}

TEST(Modules, LoadByNameOnly)
{
    JUXContext* raw = nullptr;
    // jux_create returns 0 for success, the opposite of the graph and table calls, where 0 means
    // failure. A bare context is used here because ones made with the Context helper can create
    // ffmpeg05 nodes without a load call.
    ASSERT_EQ(jux_create(&raw), 0);
    struct Case {
        const char* name;
        int loads;
    };
    // The folder part and the letter case are ignored, and loading a module a second time still
    // counts as one. An unknown name, kvo_jux.dll and the empty name load nothing.
    const Case cases[] = {{"kvo_ffmpeg05.dll", 1},
                          {"KVO_WMF.DLL", 1},
                          {"C:\\Program\\kvo_m2tsmux.dll", 1},
                          {"kvo_avdecoder.dll", 1},
                          {"kvo_ffmpeg05.dll", 1},
                          {"../../lib/evil.so", 0},
                          {"kvo_jux.dll", 0},
                          {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(jux_loadPluginModule(raw, c.name), c.loads) << c.name;
    jux_destroy(raw);
}

TEST(Modules, NodeTypesNeedTheirModule)
{
    JUXContext* raw = nullptr;
    ASSERT_EQ(jux_create(&raw), 0);
    Held<JUXGraph> g(jux_newGraph(raw, JUX_GRAPH_ENCODING));
    EXPECT_NE(jux_graphDirectCreateNode(g, "framerateconvert", nullptr), 0u); // the core's own
    // The type is known, but its module has not been loaded. The error must name that module, so
    // that the caller learns what to load.
    EXPECT_EQ(jux_graphDirectCreateNode(g, "wmf.encoder", nullptr), 0u);
    Held<JUXError> e(jux_getLastError(raw));
    ASSERT_TRUE(e);
    EXPECT_NE(std::string(jux_errorGetMessage(e)).find("kvo_wmf.dll"), std::string::npos);
    jux_loadPluginModule(raw, "kvo_wmf.dll");
    EXPECT_NE(jux_graphDirectCreateNodeInBox(g, "wmf.encoder", nullptr), 0u);
    // The graph and the error are still held at this point and are released at the end of the
    // scope, after the context's own reference has been given up.
    jux_destroy(raw);
}

TEST(Formats, EveryFormatNameHasItsCodecs)
{
    struct Case {
        const char* format;
        const char* video;
        const char* audio;
    };
    const Case cases[] = {
        {"mux.avi", "mpeg4.video", "mp3.audio"},
        {"mux.mpeg1", "mpeg1.video", "mp2.audio"},
        {"mux.mpeg2", "mpeg2.video", "mp2.audio"},
        {"mux.mpeg2.ac3", "mpeg2.video", "ac3.audio"},
        {"mux.m2ts.mpeg2.lpcm", "mpeg2.video", "lpcm.audio"},
        {"mux.m2ts.h264.lpcm", "h264.video", "lpcm.audio"},
        {"mux.asf", "wmv2.video", "wma2.audio"},
    };
    for (const auto& c : cases) {
        const char* v = nullptr;
        const char* a = nullptr;
        ASSERT_TRUE(jux_formatGetCodecs(c.format, &v, &a)) << c.format;
        EXPECT_STREQ(v, c.video);
        EXPECT_STREQ(a, c.audio);
    }
    const char* v = nullptr;
    // Callers may pass null for a codec they do not want. An unknown format and a null format both
    // give false.
    EXPECT_FALSE(jux_formatGetCodecs("mux.mkv", &v, nullptr));
    EXPECT_FALSE(jux_formatGetCodecs(nullptr, &v, nullptr));
}

// ---- plug-ins ----

struct PluginState {
    int created = 0;
    int destroyed = 0;
};

// The plug-in calls this for each node asked for by its name. The Held handles drop their
// references on return, but the graph keeps the node and its ports; the id is read before that
// happens.
uint64_t createPluginNode(JUXPlugin* plugin, JUXGraph* graph, void*)
{
    auto* s = static_cast<PluginState*>(jux_pluginGetUserData(plugin));
    ++s->created;
    Held<JUXNode> n(jux_graphAddNewNode(graph, "juxstatus.0"));
    Held<JUXPort> in(jux_nodeAddNewPort(n, JUX_PORT_IN, "juxstatus.0.in"));
    Held<JUXPort> out(jux_nodeAddNewPort(n, JUX_PORT_OUT, "juxstatus.0.out"));
    return jux_nodeGetID(n);
}

void destroyPlugin(JUXPlugin* plugin)
{
    ++static_cast<PluginState*>(jux_pluginGetUserData(plugin))->destroyed;
}

TEST(Plugins, CreateNodesByNameAndAreDestroyedOnce)
{
    // The counters live outside the inner scope because the context calls destroyPlugin while it
    // is being destroyed, and that writes to them.
    PluginState state;
    {
        Context ctx;
        Held<JUXPlugin> p(jux_newPlugin(ctx, "juxstatus.0"));
        ASSERT_TRUE(p);
        jux_pluginSetUserData(p, &state);
        jux_pluginSetDestroyFunc(p, destroyPlugin);
        jux_pluginSetDirectCreateNodeFunc(p, createPluginNode);
        EXPECT_EQ(jux_newPlugin(ctx, "juxstatus.0"), nullptr); // the name is taken

        Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_ENCODING));
        uint64_t id = jux_graphDirectCreateNode(g, "juxstatus.0", nullptr);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(state.created, 1);
        EXPECT_NE(jux_graphFindNodePort(g, id, "juxstatus.0.out"), 0u);
        EXPECT_EQ(jux_graphFindNodePort(g, id, "juxstatus.0.other"), 0u);

        // The lookup returns another reference to the same object, not a copy, so the pointers
        // match and this one needs its own release.
        Held<JUXPlugin> found(jux_findPluginWithName(ctx, "juxstatus.0"));
        EXPECT_EQ(found.get(), p.get());
        // Removal runs the destroy function at once, although p and found still hold the object. A
        // second removal reports failure and does not run it again.
        EXPECT_TRUE(jux_removePlugin(ctx, found));
        EXPECT_FALSE(jux_removePlugin(ctx, found));
        EXPECT_EQ(state.destroyed, 1);
        EXPECT_EQ(jux_findPluginWithName(ctx, "juxstatus.0"), nullptr);
        EXPECT_EQ(jux_graphDirectCreateNode(g, "juxstatus.0", nullptr), 0u);

        Held<JUXPlugin> second(jux_newPlugin(ctx, "juxstatus.1"));
        jux_pluginSetUserData(second, &state);
        // This plug-in is never removed by hand, so only the end of the context can run its
        // destroy function. That adds the second count checked after the scope.
        jux_pluginSetDestroyFunc(second, destroyPlugin);
    }
    EXPECT_EQ(state.destroyed, 2); // the context took the second one with it
}

// ---- graphs ----

// A program node that counts up ("counter.out") and one that takes
// ("taker.in"), both with work functions.
struct Counter {
    int next = 0;
    int limit = 3;
    JUXList* queue = nullptr;
    std::vector<int> taken;
    bool failTake = false;
};

// This runs when a connection is made and keeps its queue for the work function. A queue from an
// earlier connection is released first; on the first connection that pointer is null. Returning 1
// accepts the connection, while refuse below returns 0.
int counterConnect(JUXPort* port, JUXPortConnector* c)
{
    auto* s = static_cast<Counter*>(jux_portGetUserData(port));
    jux_release(s->queue);
    s->queue = jux_portConnectorGetQueue(c);
    return 1;
}

int counterWork(JUXNode* node)
{
    auto* s = static_cast<Counter*>(jux_nodeGetUserData(node));
    if (s->next >= s->limit) {
        jux_nodeSetFinishedForNow(node, 1);
        return 1;
    }
    Held<JUXTable> t(jux_newTable(nullptr));
    jux_tableSetInt(t, "n", s->next);
    Held<JUXValue> v(jux_asValue(t));
    // next advances only when the queue accepted the entry. If it was full, the same number is
    // offered again in the next slice, so none is lost or repeated.
    if (jux_listAdd(s->queue, v))
        ++s->next;
    return 1;
}

// An empty queue gives a null value and then a null table, and the node simply waits. With
// failTake set, the entry has already left the queue when the slice fails.
int takerWork(JUXNode* node)
{
    auto* s = static_cast<Counter*>(jux_nodeGetUserData(node));
    Held<JUXValue> v(jux_listRemoveFirst(s->queue));
    Held<JUXTable> t(jux_asTable(v));
    if (t) {
        if (s->failTake)
            return 0;
        s->taken.push_back(int(jux_tableGetInt(t, "n", -1)));
    }
    return 1;
}

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override { graph = Held<JUXGraph>(jux_newGraph(ctx, JUX_GRAPH_ENCODING)); }

    // The state is attached to the node for its work function and to the port for counterConnect,
    // so both see the same queue. The return value is the port's id; the node's id is available
    // through the optional pointer.
    uint64_t addNode(const char* name, jux_NodeWorkFunc work, int dir, Counter& state,
                     uint64_t* nodeId = nullptr)
    {
        Held<JUXNode> n(jux_graphAddNewNode(graph, name));
        jux_nodeSetUserData(n, &state);
        jux_nodeSetWorkFunc(n, work);
        // The direction doubles as a flag, with JUX_PORT_IN as 0 and JUX_PORT_OUT as nonzero.
        // "counter" as an output gives the port "counter.out".
        Held<JUXPort> p(jux_nodeAddNewPort(n, dir, (std::string(name) + (dir ? ".out" : ".in")).c_str()));
        jux_portSetUserData(p, &state);
        jux_portSetOnConnectFunc(p, counterConnect);
        if (nodeId)
            *nodeId = jux_nodeGetID(n);
        return jux_portGetID(p);
    }

    void TearDown() override
    {
        // counterConnect stored these references, and nothing else gives them back. In tests that
        // connect nothing, both pointers are still null.
        jux_release(producer.queue);
        jux_release(consumer.queue);
    }

    Context ctx;
    Held<JUXGraph> graph;
    Counter producer;
    Counter consumer;
};

TEST_F(GraphTest, UnknownTypeIsZeroWithAnErrorInTheLog)
{
    EXPECT_EQ(jux_graphDirectCreateNode(graph, "no.such.node", nullptr), 0u);
    EXPECT_NE(ctx.lastError().find("no.such.node"), std::string::npos);
    EXPECT_NE(ctx.log().find("unknown node type 'no.such.node'"), std::string::npos);
}

TEST_F(GraphTest, StaticCommandNodesMayShareANameAndHaveAPortOfThatName)
{
    Held<JUXTable> t(jux_newTable(ctx));
    uint64_t first = 0, second = 0;
    ASSERT_TRUE(jux_graphAddNewStaticCommandNode(graph, "write", t, "command:write", &first));
    ASSERT_TRUE(jux_graphAddNewStaticCommandNode(graph, "write", t, "command:write", &second));
    EXPECT_TRUE(jux_graphAddNewStaticCommandNode(graph, "read", t, "command:read", nullptr));
    // "read" and "write" are accepted as modes and "execute" is not. The refused call must not
    // leave a node behind, which the count of 3 below confirms.
    EXPECT_FALSE(jux_graphAddNewStaticCommandNode(graph, "execute", t, "command:x", nullptr));
    EXPECT_NE(first, second);
    // Looking up a name shared by several nodes gives the one added first, so later ones have to
    // be reached through their ids.
    EXPECT_EQ(jux_graphFindNode(graph, "command:write"), first);
    EXPECT_NE(jux_graphFindNodePort(graph, second, "command:write"), 0u);
    EXPECT_NE(jux_graphFindNodePort(graph, second, "command:write"),
              jux_graphFindNodePort(graph, first, "command:write"));
    EXPECT_EQ(jux_graphGetNodeCount(graph), 3);
    EXPECT_TRUE(jux_graphGetFinishedForNow(graph)); // command nodes have nothing to do
}

TEST_F(GraphTest, ConnectionsInEitherOrderAndRefusals)
{
    uint64_t out = addNode("counter", counterWork, JUX_PORT_OUT, producer);
    uint64_t in = addNode("taker", takerWork, JUX_PORT_IN, consumer);
    uint64_t otherIn = addNode("taker2", takerWork, JUX_PORT_IN, consumer);
    struct Case {
        const char* label;
        uint64_t a, b;
        bool ok;
        const char* error;
    };
    // The rows run in order on one graph and depend on it: the first takes the counter's output,
    // which is why the second finds it full. The third reports the directions although the taker's
    // input is in use by then.
    const Case cases[] = {
        {"input first", in, out, true, ""},
        {"port already taken", out, otherIn, false, "takes no more connections"},
        {"two inputs", in, otherIn, false, "both are inputs"},
        {"port zero", 0, in, false, "no port with id 0"},
        {"unknown id", out, 999999999, false, "no port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(jux_graphCreateConnection(graph, c.a, c.b) != 0, c.ok);
        if (!c.ok) {
            EXPECT_NE(ctx.lastError().find(c.error), std::string::npos) << ctx.lastError();
        }
    }
    std::string xml = text(jux_graphToXMLString(graph));
    // The connection was made with the input named first, but the XML must still show it running
    // from the output to the input.
    EXPECT_NE(xml.find("<connection from=\"counter:counter.out\" to=\"taker:taker.in\""), std::string::npos)
        << xml;
}

int refuse(JUXPort*, JUXPortConnector*)
{
    return 0;
}

TEST_F(GraphTest, ARefusedConnectionLeavesNothingConnected)
{
    uint64_t out = addNode("counter", counterWork, JUX_PORT_OUT, producer);
    Held<JUXNode> n(jux_graphAddNewNode(graph, "picky"));
    Held<JUXPort> p(jux_nodeAddNewPort(n, JUX_PORT_IN, "picky.in"));
    jux_portSetOnConnectFunc(p, refuse);
    // The callback says no only after the port checks have passed, so whatever was set up for the
    // connection has to be undone. The later connection from the same output proves that it was.
    EXPECT_FALSE(jux_graphCreateConnection(graph, out, jux_portGetID(p)));
    EXPECT_NE(ctx.lastError().find("refused"), std::string::npos);
    uint64_t in = addNode("taker", takerWork, JUX_PORT_IN, consumer);
    EXPECT_TRUE(jux_graphCreateConnection(graph, out, in)); // the output is still free
}

TEST_F(GraphTest, MediaTypesMustAgree)
{
    uint64_t src = addToneSource(graph, ToneSourceSpec{});
    Sink sink;
    // addSink fills in sink.port, so it has to run before the port is used. The sink takes
    // pictures, while the source delivers sound.
    addSink(graph, sink, 0, 0);
    EXPECT_FALSE(jux_graphCreateConnection(graph, src, sink.port));
    EXPECT_NE(ctx.lastError().find("(audio)"), std::string::npos) << ctx.lastError();
}

TEST_F(GraphTest, SourcesWorkFirstAndQueuesHoldOneEntry)
{
    uint64_t takerNode = 0;
    // The taker is made first; the graph still works the counter before it.
    uint64_t in = addNode("taker", takerWork, JUX_PORT_IN, consumer, &takerNode);
    uint64_t out = addNode("counter", counterWork, JUX_PORT_OUT, producer);
    ASSERT_TRUE(jux_graphCreateConnection(graph, in, out));
    // One slice is enough for the value 0 to arrive. That works only if the counter runs before
    // the taker within the slice, against the order in which they were made.
    ASSERT_TRUE(jux_graphWork(graph));
    EXPECT_EQ(consumer.taken, std::vector<int>{0});

    // A taker that stops taking holds the counter back at one waiting entry.
    Held<JUXNode> taker(jux_graphGetNode(graph, 0));
    ASSERT_EQ(jux_nodeGetID(taker), takerNode);
    // Marking the taker as finished keeps the graph from calling its work function, so its queue
    // is no longer emptied.
    jux_nodeSetFinishedForNow(taker, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(jux_graphWork(graph));
    // 0 was taken in the first slice and 1 now waits in the queue. 2 was offered but not accepted,
    // so next stays at 2.
    EXPECT_EQ(producer.next, 2);
    EXPECT_EQ(jux_listGetEntryCount(producer.queue), 1);
    EXPECT_FALSE(jux_graphGetFinishedForNow(graph));
    EXPECT_TRUE(jux_nodeGetFinishedForNow(taker)); // the program's flag stays

    jux_nodeSetFinishedForNow(taker, 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(jux_graphWork(graph));
    EXPECT_EQ(consumer.taken, (std::vector<int>{0, 1, 2}));
    // takerWork never marks itself finished, so the test does it. The counter did so itself when
    // next reached its limit of 3.
    jux_nodeSetFinishedForNow(taker, 1);
    EXPECT_TRUE(jux_graphGetFinishedForNow(graph));
}

TEST_F(GraphTest, AFailingNodeFailsTheSliceWithItsStateInTheLog)
{
    uint64_t in = addNode("taker", takerWork, JUX_PORT_IN, consumer);
    uint64_t out = addNode("counter", counterWork, JUX_PORT_OUT, producer);
    ASSERT_TRUE(jux_graphCreateConnection(graph, out, in));
    // The flag is set after connecting, so the failure comes from the work function. In one slice
    // the counter delivers an entry and the taker fails on it.
    consumer.failTake = true;
    EXPECT_EQ(jux_graphWork(graph), 0);
    EXPECT_NE(ctx.lastError().find("node 'taker'"), std::string::npos) << ctx.lastError();
    EXPECT_NE(ctx.log().find("node 'taker'"), std::string::npos);
    Held<JUXTable> status(jux_graphGetStatusTable(graph));
    ASSERT_TRUE(status);
    std::string xml = text(jux_tableToXMLString(ctx, status));
    EXPECT_NE(xml.find("lasterror"), std::string::npos);
    // The status table lists the healthy counter as well as the node that failed, so it describes
    // the whole graph at the time of the failure.
    EXPECT_NE(xml.find("\"counter\""), std::string::npos);
    std::string graphXml = text(jux_graphToXMLString(graph));
    EXPECT_NE(graphXml.find("<lasterror>"), std::string::npos);
}

TEST_F(GraphTest, CommandsGoToNodesThatTakeThem)
{
    Held<JUXTable> cmd(jux_newTable(ctx));
    jux_tableSetString(cmd, "command", "skiptotime");
    jux_tableSetDouble(cmd, "presentationtime", 1.5);
    uint64_t fps = jux_graphDirectCreateNode(graph, "framerateconvert", nullptr);
    // Three refusals follow this success, each for its own reason: no node with that id, a node
    // that takes no commands, and a command that this node does not know.
    EXPECT_TRUE(jux_graphDoNodeCommand(graph, fps, cmd));
    EXPECT_FALSE(jux_graphDoNodeCommand(graph, 12345678, cmd));
    uint64_t plain = 0;
    addNode("counter", counterWork, JUX_PORT_OUT, producer, &plain);
    EXPECT_FALSE(jux_graphDoNodeCommand(graph, plain, cmd));
    jux_tableSetString(cmd, "command", "explode");
    EXPECT_FALSE(jux_graphDoNodeCommand(graph, fps, cmd));
}

TEST_F(GraphTest, ObjectsKnowTheirContext)
{
    Held<JUXContext> fromGraph(jux_objectGetContext(graph));
    EXPECT_EQ(fromGraph.get(), ctx.get());
    Held<JUXTable> t(jux_newTable(ctx));
    // Tables are given a context when they are made but do not report one afterwards; the graph
    // above does.
    EXPECT_EQ(jux_objectGetContext(t), nullptr);
}

} // namespace

namespace {

// This reports success without doing anything, so a failing slice in these tests comes from the
// stall check and not from the node.
int idleWork(JUXNode*)
{
    return 1;
}

// A graph that waits for something that never comes ends with an error at
// the first slice in which nothing moved, instead of keeping its caller in
// the loop.
TEST(GraphStall, AGraphThatCannotMoveFailsAtOnce)
{
    Context ctx;
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_ENCODING));
    Held<JUXNode> n(jux_graphAddNewNode(g, "waiter"));
    jux_nodeSetWorkFunc(n, idleWork);
    EXPECT_EQ(jux_graphWork(g), 0);
    EXPECT_NE(ctx.lastError().find("no progress"), std::string::npos) << ctx.lastError();
    // A graph whose nodes are all finished rests without an error.
    jux_nodeSetFinishedForNow(n, 1);
    EXPECT_EQ(jux_graphWork(g), 1);
}

// A decoder whose output nobody takes yet does not stall the graph while its
// consumer is still to take the first picture; a consumer that never takes does.
TEST(GraphStall, AFullQueueThatNobodyTakesFailsAtOnce)
{
    Context ctx;
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_ENCODING));
    VideoSourceSpec spec;
    spec.frames = 5;
    uint64_t out = addVideoSource(g, spec);
    Held<JUXNode> n(jux_graphAddNewNode(g, "refuser"));
    jux_nodeSetWorkFunc(n, idleWork);
    // The port has no connect function, and the connection is accepted without one. Nothing keeps
    // its queue, so the entry put there is never removed.
    Held<JUXPort> in(jux_nodeAddNewPort(n, JUX_PORT_IN, "refuser.in"));
    ASSERT_TRUE(jux_graphCreateConnection(g, out, jux_portGetID(in)));
    int slices = 0;
    // The bound of 100 ends the test if the stall is never noticed. The failing slice is not
    // counted.
    while (slices < 100 && jux_graphWork(g))
        ++slices;
    EXPECT_EQ(slices, 1); // the first picture went in, then nothing moved
    EXPECT_NE(ctx.lastError().find("no progress"), std::string::npos) << ctx.lastError();
}

// ---- failures keep their reason ----

struct ThrowingState {
    int mode = 0; // 0: std exception, 1: anything else
};

// throwFor never returns, and [[noreturn]] tells the compiler so; that lets the two callbacks
// below end without a return value. The thrown int is not a std::exception and carries no text, so
// it must be reported as an unknown failure.
[[noreturn]] void throwFor(const ThrowingState& s, const char* what)
{
    if (s.mode == 0)
        throw std::runtime_error(what);
    throw 42;
}

uint64_t throwingCreate(JUXPlugin* plugin, JUXGraph*, void*)
{
    throwFor(*static_cast<ThrowingState*>(jux_pluginGetUserData(plugin)), "the plug-in ran out of paint");
}

int throwingWork(JUXNode* node)
{
    throwFor(*static_cast<ThrowingState*>(jux_nodeGetUserData(node)), "the node tripped over a cable");
}

TEST(Failures, AnExceptionInAProgramCallbackBecomesTheLastError)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The state is declared before the context, so the user data pointers stay valid for as
        // long as the context can use them.
        ThrowingState state{mode};
        Context ctx;
        Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_ENCODING));

        Held<JUXPlugin> p(jux_newPlugin(ctx, "thrower"));
        jux_pluginSetUserData(p, &state);
        jux_pluginSetDirectCreateNodeFunc(p, throwingCreate);
        // The exception must not travel through the API: the caller sees the usual 0, and the text
        // is kept as the last error.
        EXPECT_EQ(jux_graphDirectCreateNode(g, "thrower", nullptr), 0u);
        EXPECT_NE(ctx.lastError().find(mode == 0 ? "the plug-in ran out of paint" : "unknown failure"),
                  std::string::npos)
            << ctx.lastError();

        Held<JUXNode> n(jux_graphAddNewNode(g, "tripper"));
        jux_nodeSetUserData(n, &state);
        jux_nodeSetWorkFunc(n, throwingWork);
        EXPECT_EQ(jux_graphWork(g), 0);
        EXPECT_NE(ctx.lastError().find("node 'tripper'"), std::string::npos) << ctx.lastError();
        EXPECT_NE(ctx.lastError().find(mode == 0 ? "the node tripped over a cable" : "unknown failure"),
                  std::string::npos)
            << ctx.lastError();
        // The log must contain the last error in full, including the node's name in front of the
        // reason.
        EXPECT_NE(ctx.log().find(ctx.lastError()), std::string::npos);
    }
}

} // namespace

namespace {

void countRelease(void* opaque)
{
    ++*static_cast<int*>(opaque);
}

TEST(Tables, SharedDataIsReleasedOnceByTheLastHolder)
{
    int released = 0;
    // The bytes are static because the table refers to them without copying. The pointer
    // comparison below shows that it hands out this very array.
    static const uint8_t bytes[3] = {7, 8, 9};
    {
        Held<JUXTable> a(jux_newTable(nullptr));
        ASSERT_TRUE(jux_tableSetSharedData(a, "data", bytes, sizeof bytes, countRelease, &released));
        // The queue holds the value and the value holds the table, so several holders exist at
        // once. The release must still run once, when the last of them goes at the end of the
        // scope.
        Held<JUXList> q(jux_newList(nullptr));
        Held<JUXValue> v(jux_asValue(a));
        jux_listAdd(q, v);
        const void* p = nullptr;
        size_t size = 0;
        ASSERT_TRUE(jux_tableGetData(a, "data", &p, &size, 0, 0));
        EXPECT_EQ(p, bytes);
        EXPECT_EQ(size, 3u);
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1);
    // A refused call still runs the release function, taking the count from 1 to 2. Callers
    // therefore hand over the data in either case and must not free it themselves after a failure.
    EXPECT_FALSE(jux_tableSetSharedData(nullptr, "data", bytes, 3, countRelease, &released));
    EXPECT_EQ(released, 2); // refused, and given back at once
}

} // namespace

namespace {

struct BrokenSource {
    JUXList* queue = nullptr;
    bool sent = false;
};

int brokenConnect(JUXPort* port, JUXPortConnector* c)
{
    auto* s = static_cast<BrokenSource*>(jux_portGetUserData(port));
    // The reference is owned and released at the end of the test. An earlier queue is not released
    // here, so this fits a source that is connected only once.
    s->queue = jux_portConnectorGetQueue(c);
    return 1;
}

// A picture that claims 100 x 100 pixels but brings 10 bytes.
int brokenWork(JUXNode* node)
{
    auto* s = static_cast<BrokenSource*>(jux_nodeGetUserData(node));
    // The picture is sent once. Later slices find nothing to do, and the node never marks itself
    // as finished, which leads to the stall checked at the end.
    if (s->sent || !s->queue)
        return 1;
    Held<JUXTable> t(jux_newTable(nullptr));
    jux_tableSetString(t, "format", "rgb.interleaved");
    jux_tableSetInt(t, "bitsperpixel", 32);
    jux_tableSetInt(t, "width", 100);
    jux_tableSetInt(t, "height", 100);
    // 100 pixels of 4 bytes make a row of 400 bytes, so 100 rows would need 40,000 bytes. The 10
    // bytes given below do not even fill the first row.
    jux_tableSetInt(t, "linedelta", 400);
    uint8_t bytes[10] = {};
    jux_tableSetData(t, "data", bytes, sizeof bytes);
    Held<JUXValue> v(jux_asValue(t));
    s->sent = jux_listAdd(s->queue, v) != 0;
    return 1;
}

TEST(BadFrames, APictureWhoseRowsLieOutsideItsDataFailsCleanly)
{
    Context ctx;
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_READER));
    BrokenSource source;
    Held<JUXNode> n(jux_graphAddNewNode(g, "broken"));
    jux_nodeSetUserData(n, &source);
    jux_nodeSetWorkFunc(n, brokenWork);
    Held<JUXPort> out(jux_nodeAddNewPort(n, JUX_PORT_OUT, "broken.out"));
    jux_portSetUserData(out, &source);
    jux_portSetOnConnectFunc(out, brokenConnect);
    uint64_t resizer = jux_graphDirectCreateNode(g, "ffmpeg05.imageresizer", nullptr);
    Sink sink;
    // The sink asks for 50 x 50, so the resizer must really scale the 100 x 100 picture and read
    // its rows.
    addSink(g, sink, 50, 50);
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, resizer, "ffmpeg05.imageresize.out"),
                                          sink.port));
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, resizer, "ffmpeg05.imageresize.in"),
                                          jux_portGetID(out)));
    int slices = 0;
    // The test does not fix which slice fails, only that one of the first five does.
    while (slices < 5 && jux_graphWork(g))
        ++slices;
    EXPECT_LT(slices, 5);
    EXPECT_NE(ctx.lastError().find("outside its data"), std::string::npos) << ctx.lastError();
    // The bad picture is gone: the next slice finds nothing to do.
    EXPECT_EQ(jux_graphWork(g), 0);
    EXPECT_NE(ctx.lastError().find("no progress"), std::string::npos) << ctx.lastError();
    EXPECT_TRUE(sink.frames.empty());
    // brokenConnect stored this reference, and BrokenSource has no destructor that would give it
    // back.
    jux_release(source.queue);
}

} // namespace
