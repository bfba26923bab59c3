/*
 * Puts C++ interfaces over the plug-in's C objects, whose calls go through function tables. The
 * adopt functions take over one reference and return a counted wrapper, whose Held member gives
 * that reference back on destruction. ListenerBridge works the other way round: it presents a
 * program's listener to the plug-in as a C object with a reference count of its own.
 */
#include "PluginObjects.h"

#include <atomic>
#include <utility>

namespace vantel {
namespace {

// Works for plug-in types whose function table has `release` at its top level.
template <class C> void releaseObject(C* object)
{
    object->functions->release(object);
}
// The extractor's release sits in the nested animation table. Overload resolution prefers this
// plain function to the template, so Held needs no special case.
void releaseObject(VantelAnimationExtractor* object)
{
    object->functions->animation.release(reinterpret_cast<VantelAnimation*>(object));
}

// Owns one reference of a plug-in object.
template <class C> class Held {
public:
    // Adds no reference: the one that came with the pointer is now owned here. The pointer must
    // not be null, as the destructor and f() follow it untested; adopt() sees to that.
    explicit Held(C* object) : m_object(object) {}
    ~Held() { releaseObject(m_object); }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    C* get() const { return m_object; }
    const auto& f() const { return *m_object->functions; }

private:
    C* m_object;
};

// Lends the plug-in the handle inside a message wrapper. The wrapper keeps its reference, and null
// is passed on as null.
VantelMessage* handleOf(IMessage* message)
{
    return message ? message->getHandle() : nullptr;
}

// Truth values cross the C interface as integers: a result counts as true when it is not 0, and
// flags are sent as exactly 1 or 0.
class CPluginContext final : public orvo::CObject, public IContext {
public:
    explicit CPluginContext(VantelContext* object) : m_object(object) {}
    bool setValue(const char* name, const char* value) override
    {
        return m_object.f().setValue(m_object.get(), name, value) != 0;
    }
    std::string getValue(const char* name) const override
    {
        // The text is an object with a reference of its own, which has to be given back here. No
        // text gives an empty string, so callers cannot tell it from an empty value.
        VantelText* text = m_object.f().getValue(m_object.get(), name);
        if (!text)
            return std::string();
        // Copied before the release, since the pointer belongs to the text object. Passing the
        // length keeps zero bytes inside the value.
        std::string value(text->functions->getText(text), text->functions->getLength(text));
        text->functions->release(text);
        return value;
    }
    std::int32_t getValueCount() const override { return m_object.f().getValueCount(m_object.get()); }
    void setFlag(bool flag) override { m_object.f().setFlag(m_object.get(), flag ? 1 : 0); }
    bool getFlag() const override { return m_object.f().getFlag(m_object.get()) != 0; }
    std::int32_t getKind() const override { return m_object.f().getKind(m_object.get()); }
    // The handle is borrowed: no reference is added, so the caller has to keep this wrapper alive
    // while using it.
    VantelContext* getHandle() const override { return m_object.get(); }

private:
    Held<VantelContext> m_object;
};

class CPluginMessage final : public orvo::CObject, public IMessage {
public:
    explicit CPluginMessage(VantelMessage* object) : m_object(object) {}
    std::int32_t getKind() const override { return m_object.f().getKind(m_object.get()); }
    std::uint64_t getGeneration() const override { return m_object.f().getGeneration(m_object.get()); }
    VantelMessage* getHandle() const override { return m_object.get(); }

private:
    Held<VantelMessage> m_object;
};

class CPluginJUXNode final : public orvo::CObject, public IJUXNode {
public:
    explicit CPluginJUXNode(VantelJUXNode* object) : m_object(object) {}
    std::uint64_t getPortId() const override { return m_object.f().getPortId(m_object.get()); }

private:
    Held<VantelJUXNode> m_object;
};

// Serves two function tables on one object. Playback calls such as start, seek and nextFrame go
// through the nested animation table with the pointer cast to VantelAnimation, while frame and
// picture calls use the extractor's own entries with the uncast pointer.
class CPluginAnimationExtractor final : public orvo::CObject, public IAnimationExtractor {
public:
    explicit CPluginAnimationExtractor(VantelAnimationExtractor* object) : m_object(object) {}

    void start() override { a().start(animation()); }
    void stop() override { a().stop(animation()); }
    void rewind() override { a().rewind(animation()); }
    void seek(double time, std::int32_t flag) override { a().seek(animation(), time, flag); }
    bool nextFrame() override { return a().nextFrame(animation()) != 0; }
    double getFrameTime() const override { return a().getFrameTime(animation()); }
    double getFrameDuration() const override { return a().getFrameDuration(animation()); }
    double getDuration() const override { return a().getDuration(animation()); }
    void postMessage(IMessage* message) override { a().postMessage(animation(), handleOf(message)); }

    std::int32_t getWidth() const override { return m_object.f().getWidth(m_object.get()); }
    std::int32_t getHeight() const override { return m_object.f().getHeight(m_object.get()); }
    bool hasVideo() const override { return m_object.f().hasVideo(m_object.get()) != 0; }
    bool canSeek() const override { return m_object.f().canSeek(m_object.get()) != 0; }
    bool isSequential() const override { return m_object.f().isSequential(m_object.get()) != 0; }
    double getFrameRate() const override { return m_object.f().getFrameRate(m_object.get()); }
    bool lockFrame(const std::uint8_t*& pixels, std::int32_t& stride) override
    {
        // Cleared first, so that a call that fails without writing them leaves null and 0 instead
        // of the caller's old values.
        pixels = nullptr;
        stride = 0;
        return m_object.f().lockFrame(m_object.get(), &pixels, &stride) != 0;
    }
    void unlockFrame() override { m_object.f().unlockFrame(m_object.get()); }
    double getTimeOffset() const override { return m_object.f().getTimeOffset(m_object.get()); }
    std::int32_t getDroppedFrameCount() const override
    {
        return m_object.f().getDroppedFrameCount(m_object.get());
    }
    void setPrefetchTime(double seconds) override { m_object.f().setPrefetchTime(m_object.get(), seconds); }
    bool copyFrame(std::uint8_t* pixels, std::int32_t stride, std::int32_t height) override
    {
        return m_object.f().copyFrame(m_object.get(), pixels, stride, height) != 0;
    }
    void setFrameDrop(double ratio) override { m_object.f().setFrameDrop(m_object.get(), ratio); }
    std::int32_t setQuality(std::int32_t quality) override
    {
        return m_object.f().setQuality(m_object.get(), quality);
    }

private:
    // Pair this table with animation() and not with m_object.get(), because its functions expect
    // the animation type.
    const VantelAnimationFunctions& a() const { return m_object.f().animation; }
    // The extractor's table begins with the animation's.
    VantelAnimation* animation() const { return reinterpret_cast<VantelAnimation*>(m_object.get()); }

    Held<VantelAnimationExtractor> m_object;
};

// The data and sample pointers come straight from the plug-in's object, so keep the chunk while
// reading them.
class CPluginAudioChunk final : public orvo::CObject, public IAudioChunk {
public:
    explicit CPluginAudioChunk(VantelAudioChunk* object) : m_object(object) {}
    const void* getData() const override { return m_object.f().getData(m_object.get()); }
    std::size_t getSize() const override { return m_object.f().getSize(m_object.get()); }
    std::int32_t getChannelCount() const override { return m_object.f().getChannelCount(m_object.get()); }
    std::int32_t getBitsPerSample() const override { return m_object.f().getBitsPerSample(m_object.get()); }
    const std::int16_t* getSamples() const override { return m_object.f().getSamples(m_object.get()); }
    std::int32_t getSampleCount() const override { return m_object.f().getSampleCount(m_object.get()); }

private:
    Held<VantelAudioChunk> m_object;
};

class CPluginAudioExtractor final : public orvo::CObject, public IAudioExtractor {
public:
    explicit CPluginAudioExtractor(VantelAudioExtractor* object) : m_object(object) {}
    orvo::P<IAudioChunk> nextChunk() override
    {
        // Each chunk arrives with a reference that the new wrapper takes over. A null chunk
        // becomes an empty pointer, which callers must test.
        VantelAudioChunk* chunk = m_object.f().nextChunk(m_object.get());
        if (!chunk)
            return orvo::P<IAudioChunk>();
        return orvo::P<IAudioChunk>(new CPluginAudioChunk(chunk), orvo::takeOver);
    }
    void postMessage(IMessage* message) override
    {
        m_object.f().postMessage(m_object.get(), handleOf(message));
    }
    void start() override { m_object.f().start(m_object.get()); }
    void halt() override { m_object.f().halt(m_object.get()); }
    bool hasMore() const override { return m_object.f().hasMore(m_object.get()) != 0; }
    void rewind() override { m_object.f().rewind(m_object.get()); }
    void seek(double time) override { m_object.f().seek(m_object.get(), time); }
    double getTime() const override { return m_object.f().getTime(m_object.get()); }
    std::int32_t getSampleRate() const override { return m_object.f().getSampleRate(m_object.get()); }
    double getDuration() const override { return m_object.f().getDuration(m_object.get()); }

private:
    Held<VantelAudioExtractor> m_object;
};

class CPluginFileTypeEnumerator final : public orvo::CObject, public IFileTypeEnumerator {
public:
    explicit CPluginFileTypeEnumerator(VantelFileTypeEnumerator* object) : m_object(object) {}
    void reset() override { m_object.f().reset(m_object.get()); }
    bool next(std::u16string& extension, std::int32_t& category) override
    {
        // The item is not released here; its values are copied out, so the caller holds no pointer
        // into the plug-in. At the end both output arguments keep what they held.
        const VantelFileType* item = m_object.f().next(m_object.get());
        if (!item)
            return false;
        // A null extension becomes an empty string, since assigning a null pointer to a
        // std::u16string is undefined.
        extension = item->extension ? item->extension : u"";
        category = item->category;
        return true;
    }

private:
    Held<VantelFileTypeEnumerator> m_object;
};

// Exceptions never cross into the plug-in: the program's listener is called
// from the plug-in's threads, and a failure there is dropped.
class ListenerBridge final : public VantelBufferedExtractorListener {
public:
    // Holds the program's listener for as long as the bridge lives, so callbacks find it even
    // after the caller has dropped its own pointer.
    explicit ListenerBridge(orvo::P<IBufferedExtractorListener> listener) : m_listener(std::move(listener))
    {
        // The plug-in reaches the callbacks through this base member. It must be set before the
        // bridge is handed out.
        functions = &table;
    }

private:
    static ListenerBridge& self(VantelBufferedExtractorListener* l)
    {
        // Valid because the table is installed by ListenerBridge objects, so a pointer arriving
        // through it is the base part of one.
        return *static_cast<ListenerBridge*>(l);
    }
    static std::uint32_t addRef(VantelBufferedExtractorListener* l) { return ++self(l).m_references; }
    static std::uint32_t release(VantelBufferedExtractorListener* l)
    {
        // The decision uses the value returned by the atomic decrement, not a second read, so
        // exactly one thread sees 0 and deletes. `left` is a local copy and can still be returned
        // after the object is gone.
        const std::uint32_t left = --self(l).m_references;
        if (left == 0)
            delete &self(l);
        return left;
    }
    static void clearFlag(VantelBufferedExtractorListener* l, std::int32_t unused)
    {
        // The catch covers all exception types, as the caller is C code that cannot unwind them.
        // The two callbacks below do the same.
        try {
            self(l).m_listener->clearFlag(unused);
        } catch (...) {
        }
    }
    static void report(VantelBufferedExtractorListener* l, std::int32_t unused, std::int32_t filled,
                       std::int32_t capacity)
    {
        try {
            self(l).m_listener->report(unused, filled, capacity);
        } catch (...) {
        }
    }
    static void setFlag(VantelBufferedExtractorListener* l, std::int32_t unused)
    {
        try {
            self(l).m_listener->setFlag(unused);
        } catch (...) {
        }
    }
    // The entries are positional and must follow the field order of the plug-in's struct. The
    // table is static, so it outlives the bridges that point to it.
    static constexpr VantelBufferedExtractorListenerFunctions table = {&addRef, &release, &clearFlag, &report,
                                                                       &setFlag};

    orvo::P<IBufferedExtractorListener> m_listener;
    // Starts at 1 for whoever receives the new bridge. If the plug-in then adds one, the count is
    // 2, and the bridge goes away after both have released.
    std::atomic<std::uint32_t> m_references{1};
};

template <class I, class A, class C> orvo::P<I> adopt(C* object)
{
    if (!object)
        return orvo::P<I>();
    return orvo::P<I>(new A(object), orvo::takeOver);
}

} // namespace

orvo::P<IContext> adoptContext(VantelContext* object)
{
    return adopt<IContext, CPluginContext>(object);
}

orvo::P<IMessage> adoptMessage(VantelMessage* object)
{
    return adopt<IMessage, CPluginMessage>(object);
}

orvo::P<IJUXNode> adoptJUXNode(VantelJUXNode* object)
{
    return adopt<IJUXNode, CPluginJUXNode>(object);
}

orvo::P<IAnimationExtractor> adoptAnimationExtractor(VantelAnimationExtractor* object)
{
    return adopt<IAnimationExtractor, CPluginAnimationExtractor>(object);
}

orvo::P<IAudioExtractor> adoptAudioExtractor(VantelAudioExtractor* object)
{
    return adopt<IAudioExtractor, CPluginAudioExtractor>(object);
}

orvo::P<IFileTypeEnumerator> adoptFileTypeEnumerator(VantelFileTypeEnumerator* object)
{
    return adopt<IFileTypeEnumerator, CPluginFileTypeEnumerator>(object);
}

// The result carries one reference that belongs to the caller, who must release it through the
// function table, not with delete. Without a listener there is no bridge, and null goes to the
// plug-in.
VantelBufferedExtractorListener* newListenerBridge(IBufferedExtractorListener* listener)
{
    if (!listener)
        return nullptr;
    // No orvo::takeOver here, unlike in adopt(): the listener is passed in as a plain pointer, and
    // the caller keeps its own reference.
    return new ListenerBridge(orvo::P<IBufferedExtractorListener>(listener));
}

} // namespace vantel
