// The sound rendering node of the media graph: the show's sound as "pcm.s16"
// stereo tables at the record's rate, one block per slice, then one
// end-of-stream table. A worker renders ahead while the encoder works.
#include "LastError.h"
#include "Objects.h"
#include "SoundStream.h"

#include "jux/jux.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>

namespace vantel::plugin {
namespace {

// The operation name that goes with every error this file sets, so that a caller can tell which
// entry point failed.
constexpr const char* kOperation = "Vantel_getAudioJUXNode";
// Blocks of the size the encoders' audio chains are used to.
constexpr std::int64_t kBlockFrames = 1024;
// Multiplied by the show's rate to give the stream its read-ahead in frames: 2.0 at 48000 frames a
// second is 96000.
constexpr double kAheadSeconds = 2.0;

// The destructor body gives back the queue first; the stream member goes after it, since members
// are destroyed once the body has run.
struct AudioNodeState {
    AudioNodeState(SoundShow show, std::int64_t ahead) : stream(std::move(show), kBlockFrames, ahead) {}
    ~AudioNodeState() { jux_release(queue); }
    SoundStream stream;
    JUXList* queue = nullptr; // the output connection's queue
    // Set when the end-of-stream table is made. From then on work() returns before it touches the
    // stream again.
    bool ended = false;
};

// Node and plug-in object each hold the state; whichever goes last frees it
// and joins the worker.
using SharedState = std::shared_ptr<AudioNodeState>;

// The node's user data is a heap-allocated SharedState, so this yields the node's own share, not a
// copy. It must not be called before the user data is set or after destroy() has cleared it.
SharedState& stateOf(JUXNode* node)
{
    return *static_cast<SharedState*>(jux_nodeGetUserData(node));
}

// `opaque` is the holder that work() allocates for each block. Deleting it drops that one share,
// so the samples stay valid for as long as the table's data is in use.
void releaseBlock(void* opaque)
{
    delete static_cast<std::shared_ptr<const SoundBlock>*>(opaque);
}

// A new connection replaces the old one: the earlier queue is released before the new one is
// stored. The node is needed only to find the state, so its reference is given back at once.
// Without a queue the result is 0.
int connect(JUXPort* port, JUXPortConnector* connector)
{
    JUXNode* node = jux_portGetNode(port);
    AudioNodeState& state = *stateOf(node);
    jux_release(node);
    jux_release(state.queue);
    state.queue = jux_portConnectorGetQueue(connector);
    return state.queue ? 1 : 0;
}

// The graph's slice, on the thread that works the graph.
int work(JUXNode* node)
{
    try {
        AudioNodeState& state = *stateOf(node);
        // Nothing is made while the queue still holds an entry, so the node adds one table at a
        // time and the reader sets the pace. An idle call returns 1, because waiting is no
        // failure.
        if (!state.queue || jux_listGetEntryCount(state.queue) > 0 || state.ended)
            return 1;
        // A null block means the sound is over.
        std::shared_ptr<const SoundBlock> block = state.stream.next();
        JUXTable* table = jux_newTable(nullptr);
        if (!table)
            return 0;
        const std::int32_t rate = state.stream.rate();
        bool ok = true;
        if (!block) {
            // The end table is stamped with the whole length, the moment after the last frame:
            // 480000 frames at 48000 give 10.0 seconds.
            jux_tableSetDouble(table, "presentationtime", double(state.stream.length()) / rate);
            jux_tableSetInt(table, "endofstream", 1);
            state.ended = true;
        } else {
            jux_tableSetDouble(table, "presentationtime", double(block->start) / rate);
            jux_tableSetString(table, "mediatype", "audio");
            jux_tableSetString(table, "format", "pcm.s16");
            jux_tableSetInt(table, "samplerate", rate);
            jux_tableSetInt(table, "channels", 2);
            jux_tableSetInt(table, "samples", block->frames());
            // Pointer and size are taken before the block is moved into the holder, because
            // `block` is null afterwards. The bytes themselves do not move; the table refers to
            // them without a copy.
            const void* data = block->samples.data();
            const std::size_t size = block->samples.size() * sizeof(std::int16_t);
            auto* holder = new std::shared_ptr<const SoundBlock>(std::move(block));
            ok = jux_tableSetSharedData(table, "data", data, size, &releaseBlock, holder) != 0;
        }
        JUXValue* value = jux_asValue(table);
        // A table whose samples could not be attached is not queued.
        ok = ok && value && jux_listAdd(state.queue, value);
        jux_release(value);
        jux_release(table);
        if (state.ended)
            jux_nodeSetFinishedForNow(node, 1);
        return ok ? 1 : 0;
    } catch (...) {
        // No exception may leave through the graph's C callback, so whatever the stream or an
        // allocation throws becomes a plain 0.
        return 0;
    }
}

// Drops the node's share only. The state lives on while an AudioNode still holds the other one.
void destroy(JUXNode* node)
{
    delete static_cast<SharedState*>(jux_nodeGetUserData(node));
    jux_nodeSetUserData(node, nullptr);
}

// What the caller receives: a share of the state and the port's id, read once at creation. It
// holds no reference to the graph's node.
class AudioNode final : public RefCounted<AudioNode, VantelJUXNode> {
public:
    AudioNode(SharedState state, std::uint64_t port)
        : RefCounted(&table), m_state(std::move(state)), m_port(port)
    {
    }

private:
    static std::uint64_t portId(const VantelJUXNode* n) { return static_cast<const AudioNode*>(n)->m_port; }
    static constexpr VantelJUXNodeFunctions table = {&addRef, &release, &portId};

    SharedState m_state;
    std::uint64_t m_port;
};

// Gives back a reference at the end of the scope, so the early returns in Vantel_getAudioJUXNode
// need no release calls of their own.
template <class T> struct Held {
    T* object;
    ~Held() { jux_release(object); }
    operator T*() const { return object; }
};

} // namespace

} // namespace vantel::plugin

using namespace vantel::plugin;

extern "C" VANTEL_API VantelJUXNode* Vantel_getAudioJUXNode(const VantelGraphRecord* graph,
                                                            const VantelSoundRecord* sound)
{
    if (!graph || !graph->graph) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "no graph record or graph", kOperation);
        return nullptr;
    }
    SoundShow show;
    if (!readSoundRecord(sound, kOperation, show))
        return nullptr;
    try {
        // Numbers the nodes of the whole process, giving "vantel.audio.0", "vantel.audio.1" and so
        // on. It is atomic so that calls on different threads get different names.
        static std::atomic<unsigned> serial{0};
        const std::string name = "vantel.audio." + std::to_string(serial++);
        const auto ahead = std::int64_t(kAheadSeconds * show.rate);
        // Copied now because `show` is moved from on the next line, while the port description
        // still needs the rate.
        const std::int32_t rate = show.rate;
        auto state = std::make_shared<AudioNodeState>(std::move(show), ahead);

        Held<JUXNode> node{jux_graphAddNewNode(graph->graph, name.c_str())};
        if (!node) {
            setLastError(VANTEL_ERROR_INTERNAL, "the graph refused a new node", kOperation);
            return nullptr;
        }
        // The node gets its own heap copy of the shared pointer, which destroy() deletes. It is
        // set before the callbacks, since work() and connect() go through stateOf() and expect it
        // there.
        jux_nodeSetUserData(node, new SharedState(state));
        jux_nodeSetDestroyFunc(node, &destroy);
        jux_nodeSetWorkFunc(node, &work);
        Held<JUXPort> port{jux_nodeAddNewPort(node, JUX_PORT_OUT, (name + ".out").c_str())};
        Held<JUXTable> description{jux_newTable(nullptr)};
        if (!port || !description) {
            setLastError(VANTEL_ERROR_INTERNAL, "the graph refused the node's port", kOperation);
            return nullptr;
        }
        // This must agree with what work() writes into each block's table: same media type,
        // format, rate and two channels.
        jux_tableSetString(description, "portclass", "data");
        jux_tableSetString(description, "mediatype", "audio");
        jux_tableSetString(description, "format", "pcm.s16");
        jux_tableSetInt(description, "samplerate", rate);
        jux_tableSetInt(description, "channels", 2);
        Held<JUXValue> value{jux_asValue(description)};
        jux_portSetDescription(port, value);
        jux_portSetOnConnectFunc(port, &connect);
        return new AudioNode(std::move(state), jux_portGetID(port));
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", kOperation);
    } catch (const std::system_error& e) {
        setLastError(VANTEL_ERROR_INTERNAL, std::string("cannot start the sound worker: ") + e.what(),
                     kOperation);
    }
    return nullptr;
}
