// The object model behind the jux_ handles: reference counting, values,
// tables, lists, strings, logs and errors.
#pragma once

#include "jux/jux.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

extern "C" {
struct AVFrame;
struct AVPacket;
}

enum class JuxKind { Context, Graph, Table, List, String, Log, Error, Plugin, Node, Port, Connector };

struct JUXObject {
    explicit JUXObject(JuxKind k) : kind(k) {}
    virtual ~JUXObject() = default;
    JUXObject(const JUXObject&) = delete;
    JUXObject& operator=(const JUXObject&) = delete;

    void addRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const JuxKind kind;
    std::atomic<int> refs{1};
};

namespace jux {

// An owning reference to a jux object.
template <class T> class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already holds.
    static Ref adopt(T* p)
    {
        Ref r;
        r.m_p = p;
        return r;
    }
    // Adds a reference of its own.
    static Ref share(T* p)
    {
        if (p)
            p->addRef();
        return adopt(p);
    }
    Ref(const Ref& o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->addRef();
    }
    Ref(Ref&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(Ref<U> o) : m_p(o.detach()) {}
    Ref& operator=(Ref o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~Ref()
    {
        if (m_p)
            m_p->release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(m_p, nullptr); }
    void reset() { *this = Ref(); }

private:
    T* m_p = nullptr;
};

// A block of bytes kept alive by its owner (a vector, an AVFrame, an AVPacket).
struct DataBlock {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::shared_ptr<void> owner;
    AVFrame* frame = nullptr;   // set when the block is a decoded or converted picture/sound
    AVPacket* packet = nullptr; // set when the block is an encoded packet
};
using DataRef = std::shared_ptr<const DataBlock>;

DataRef makeCopiedData(const void* data, size_t size);
// Shares an AVFrame (a reference is taken); data is its first plane.
DataRef makeFrameData(const AVFrame* frame);
// Shares an AVPacket (a reference is taken).
DataRef makePacketData(const AVPacket* packet);

struct Fract {
    int64_t whole = 0;
    int64_t num = 0;
    int64_t den = 1;
    double toDouble() const { return double(whole) + double(num) / double(den); }
};

// What an encoder tells the muxer about its stream (Media.h).
struct StreamInfo;
using StreamInfoRef = std::shared_ptr<const StreamInfo>;

} // namespace jux

// Tables and lists are the values that can go into tables and lists.
struct JUXValue : JUXObject {
    using JUXObject::JUXObject;
};

struct JUXTable : JUXValue {
    using Entry = std::variant<int64_t, double, jux::Fract, std::string, jux::DataRef, jux::Ref<JUXValue>,
                               jux::StreamInfoRef>;
    JUXTable() : JUXValue(JuxKind::Table) {}

    const Entry* find(const std::string& key) const;
    void set(const std::string& key, Entry value);
    bool remove(const std::string& key);
    bool has(const std::string& key) const { return find(key) != nullptr; }

    int64_t getInt(const std::string& key, int64_t def) const;
    double getDouble(const std::string& key, double def) const;
    bool getFract(const std::string& key, jux::Fract& out) const;
    std::string getString(const std::string& key, const std::string& def = {}) const;
    jux::DataRef getData(const std::string& key) const;
    JUXTable* getTable(const std::string& key) const; // borrowed
    jux::StreamInfoRef getStreamInfo(const std::string& key) const;

    // A new table with the same entries (nested objects shared).
    jux::Ref<JUXTable> clone() const;
    void writeXml(std::string& out, int indent) const;

    std::vector<std::pair<std::string, Entry>> entries;
};

struct JUXList : JUXValue {
    JUXList() : JUXValue(JuxKind::List) {}
    bool add(JUXValue* v);
    jux::Ref<JUXValue> removeFirst();
    bool full() const { return maxEntries >= 0 && int(items.size()) >= maxEntries; }
    void clear() { items.clear(); }

    std::vector<jux::Ref<JUXValue>> items;
    int maxEntries = -1;
    uint64_t traffic = 0; // adds and removes, to see whether a graph moves
};

struct JUXString : JUXObject {
    explicit JUXString(std::string v) : JUXObject(JuxKind::String), value(std::move(v)) {}
    std::string value;
};

struct JUXLog : JUXObject {
    JUXLog() : JUXObject(JuxKind::Log) {}
    void append(const std::string& category, const std::string& line);
    std::string text() const;

    mutable std::mutex mutex;
    std::string buffer;
};

struct JUXError : JUXObject {
    explicit JUXError(std::string m) : JUXObject(JuxKind::Error), message(std::move(m)) {}
    std::string message;
};

namespace jux {
std::string xmlEscape(const std::string& s);
Ref<JUXTable> newTable();
} // namespace jux
