// The picture rendering node: a media-graph node whose output port gives the
// show's frames as 32-bit B, G, R, A tables, then one end-of-stream table.
// Its work function runs on the thread that works the graph and hands on
// what the render-ahead workers finished. The workers run at idle priority:
// they fill the cores the encoder leaves instead of slowing it, and a frame
// they are kept from is rendered on the graph's thread.
#include "LastError.h"
#include "Objects.h"
#include "ShowEngine.h"

#include <jux/jux.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace vantel::plugin {
namespace {

using engine::Frame;
using engine::RenderAhead;
using engine::Show;

std::atomic<std::uint64_t> g_nodeNumber{0};

// Frames the node's queue holds beyond the render-ahead default.
constexpr std::size_t kCrossfadeFrames = 4;

template <class T> struct Held {
    explicit Held(T* object) : p(object) {}
    ~Held() { jux_release(p); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    operator T*() const { return p; }
    T* p;
};

struct NodeState {
    std::shared_ptr<const Show> show;
    std::unique_ptr<RenderAhead> ahead;
    JUXList* queue = nullptr;
    bool started = false;
    bool pulled = false;
    bool ended = false;
    double pixelAspect = 1;
    // With VELMORA_RENDER_TIMES set, the end of the stream logs when the
    // first frame went out (steady clock) and how long the graph waited for
    // the frames after it.
    bool reportTimes = std::getenv("VELMORA_RENDER_TIMES") != nullptr;
    double firstOut = -1;
    double waited = 0;

    ~NodeState()
    {
        ahead.reset(); // joins the workers
        jux_release(queue);
    }
};

JUXTable* frameDescription(const Show& show)
{
    JUXTable* t = jux_newTable(nullptr);
    jux_tableSetString(t, "portclass", "data");
    jux_tableSetString(t, "mediatype", "video");
    jux_tableSetString(t, "format", "rgb.interleaved");
    jux_tableSetInt(t, "bitsperpixel", 32);
    jux_tableSetInt(t, "rgb.bits.r", 8);
    jux_tableSetInt(t, "rgb.bits.g", 8);
    jux_tableSetInt(t, "rgb.bits.b", 8);
    jux_tableSetInt(t, "rgb.offset.r", 16);
    jux_tableSetInt(t, "rgb.offset.g", 8);
    jux_tableSetInt(t, "rgb.offset.b", 0);
    jux_tableSetInt(t, "width", show.settings.width);
    jux_tableSetInt(t, "height", show.settings.height);
    jux_tableSetFract(t, "framerate", 0, show.settings.rateNumerator, show.settings.rateDenominator);
    return t;
}

void releaseFrame(void* opaque)
{
    delete static_cast<std::shared_ptr<const Frame>*>(opaque);
}

int connect(JUXPort* port, JUXPortConnector* connector)
{
    auto* state = static_cast<std::shared_ptr<NodeState>*>(jux_portGetUserData(port));
    jux_release((*state)->queue);
    (*state)->queue = jux_portConnectorGetQueue(connector);
    return (*state)->queue ? 1 : 0;
}

// Graph work: hands on finished frames, waiting for the next one when the
// workers are behind (rendering it when they are kept from the cores). No
// exception leaves it.
int work(JUXNode* node)
{
    auto& state = **static_cast<std::shared_ptr<NodeState>*>(jux_nodeGetUserData(node));
    try {
        if (state.ended) {
            jux_nodeSetFinishedForNow(node, 1);
            return 1;
        }
        if (!state.queue || jux_listGetEntryCount(state.queue) > 0)
            return 1;
        if (!state.started) {
            // Until the consumer takes the first frame (the second node of a
            // two-pass graph waits for the first pass), render one ahead.
            state.ahead->setDepth(1);
            state.ahead->start(0);
            state.started = true;
        } else if (!state.pulled) {
            // A crossfade's frames cost the workers twice a picture's: a
            // few frames more in the queue carry the encoder over them.
            state.ahead->setDepth(state.ahead->defaultDepth() + kCrossfadeFrames);
            state.pulled = true;
        }
        const auto asked = std::chrono::steady_clock::now();
        std::shared_ptr<const Frame> frame = state.ahead->next();
        const auto answered = std::chrono::steady_clock::now();
        if (state.firstOut < 0)
            state.firstOut = std::chrono::duration<double>(answered.time_since_epoch()).count();
        else
            state.waited += std::chrono::duration<double>(answered - asked).count();
        const Show& show = *state.show;
        Held<JUXTable> table(jux_newTable(nullptr));
        if (!table)
            return 0;
        if (!frame) {
            jux_tableSetDouble(table, "presentationtime", show.frameTime(show.frameCount));
            jux_tableSetInt(table, "endofstream", 1);
            Held<JUXValue> value(jux_asValue(table));
            if (!jux_listAdd(state.queue, value))
                return 0;
            state.ended = true;
            state.ahead->stop();
            if (state.reportTimes) {
                char line[200];
                std::snprintf(line, sizeof line,
                              "render times: first frame out at %.4f s, waited %.4f s after it, "
                              "%lld frames rendered by the graph's thread",
                              state.firstOut, state.waited,
                              static_cast<long long>(state.ahead->rescuedFrames()));
                engine::logLine(line);
            }
            jux_nodeSetFinishedForNow(node, 1);
            return 1;
        }
        const int width = show.settings.width, height = show.settings.height;
        jux_tableSetDouble(table, "presentationtime", show.frameTime(frame->number));
        jux_tableSetString(table, "mediatype", "video");
        jux_tableSetString(table, "format", "rgb.interleaved");
        jux_tableSetInt(table, "bitsperpixel", 32);
        jux_tableSetInt(table, "rgb.offset.r", 16);
        jux_tableSetInt(table, "rgb.offset.g", 8);
        jux_tableSetInt(table, "rgb.offset.b", 0);
        jux_tableSetInt(table, "width", width);
        jux_tableSetInt(table, "height", height);
        jux_tableSetInt(table, "linedelta", std::int64_t(width) * 4);
        jux_tableSetInt(table, "firstlineoffset", 0);
        jux_tableSetDouble(table, "pixelaspectratio", state.pixelAspect);
        jux_tableSetFract(table, "framerate", 0, show.settings.rateNumerator, show.settings.rateDenominator);
        auto* holder = new std::shared_ptr<const Frame>(frame);
        if (!jux_tableSetSharedData(table, "data", frame->pixels.data(), frame->pixels.size(), releaseFrame,
                                    holder))
            return 0;
        Held<JUXValue> value(jux_asValue(table));
        return jux_listAdd(state.queue, value) ? 1 : 0;
    } catch (const std::exception& error) {
        engine::logLine(std::string("the picture node failed: ") + error.what());
        return 0;
    }
}

void destroy(JUXNode* node)
{
    auto* state = static_cast<std::shared_ptr<NodeState>*>(jux_nodeGetUserData(node));
    if (!state)
        return;
    (*state)->ahead->stop();
    jux_release((*state)->queue);
    (*state)->queue = nullptr;
    delete state;
    jux_nodeSetUserData(node, nullptr);
}

class Node final : public RefCounted<Node, VantelJUXNode> {
public:
    Node(std::uint64_t port, std::shared_ptr<NodeState> state)
        : RefCounted(&table), m_port(port), m_state(std::move(state))
    {
    }

private:
    static std::uint64_t portId(const VantelJUXNode* self) { return static_cast<const Node*>(self)->m_port; }
    static constexpr VantelJUXNodeFunctions table = {&addRef, &release, &portId};

    std::uint64_t m_port;
    std::shared_ptr<NodeState> m_state;
};

} // namespace
} // namespace vantel::plugin

extern "C" VANTEL_API VantelJUXNode* Vantel_getAnimationJUXNode(const VantelGraphRecord* graph,
                                                                const VantelShowRecord* show)
{
    using namespace vantel::plugin;
    static const char* const operation = "Vantel_getAnimationJUXNode";
    if (!graph || !graph->graph || !show || !show->infile) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "no graph or no show", operation);
        return nullptr;
    }
    try {
        auto state = std::make_shared<NodeState>();
        auto model = vantel::engine::parseShow(show->infile, vantel::engine::settingsFromRecord(*show));
        if (!model->hasVideoTracklist)
            throw vantel::engine::ShowError("the show has no video track list");
        // Titles are drawn here, on the creating thread, before any worker.
        vantel::engine::drawTitles(*model);
        state->show = model;
        state->ahead = std::make_unique<RenderAhead>(model, 0, vantel::engine::WorkerPriority::Idle);
        if (show->pixelAspectNumerator > 0 && show->pixelAspectDenominator > 0)
            state->pixelAspect = double(show->pixelAspectNumerator) / show->pixelAspectDenominator;

        const std::string name = "vantel.animation." + std::to_string(++g_nodeNumber);
        Held<JUXNode> node(jux_graphAddNewNode(graph->graph, name.c_str()));
        if (!node) {
            setLastError(VANTEL_ERROR_INTERNAL, "the graph refused the node", operation);
            return nullptr;
        }
        jux_nodeSetUserData(node, new std::shared_ptr<NodeState>(state));
        jux_nodeSetWorkFunc(node, work);
        jux_nodeSetDestroyFunc(node, destroy);
        Held<JUXPort> port(jux_nodeAddNewPort(node, JUX_PORT_OUT, (name + ".out").c_str()));
        if (!port) {
            setLastError(VANTEL_ERROR_INTERNAL, "the graph refused the node's port", operation);
            return nullptr;
        }
        Held<JUXTable> description(frameDescription(*model));
        Held<JUXValue> value(jux_asValue(description));
        jux_portSetDescription(port, value);
        jux_portSetUserData(port, jux_nodeGetUserData(node));
        jux_portSetOnConnectFunc(port, connect);
        return new Node(jux_portGetID(port), state);
    } catch (const vantel::engine::ShowError& error) {
        setLastError(VANTEL_ERROR_UNREADABLE, error.what(), operation);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", operation);
    } catch (const std::exception& error) {
        setLastError(VANTEL_ERROR_INTERNAL, error.what(), operation);
    }
    return nullptr;
}

extern "C" VANTEL_API void Vantel_setTitleRenderer(VantelTitleRenderFunction function, void* user)
{
    vantel::engine::installTitleDrawer({function, user});
}

extern "C" VANTEL_API void Vantel_setCreditsRenderer(VantelCreditsRenderFunction function, void* user)
{
    vantel::engine::installCreditsDrawer({function, user});
}
