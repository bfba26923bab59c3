/*
 * Implements the values that travel through the graph: keyed tables, bounded lists, shared data
 * blocks and a log. A data block pairs a raw pointer and size with an owner that keeps the memory
 * alive, whether that is a copied vector, an FFmpeg frame or a packet. Tables store typed entries
 * in a flat sequence; the getters go through find() and return a default, null or false when the
 * key is missing or has an unsuitable type. Tables and lists nest, and writeXml() and
 * writeValueXml() call each other to print them. Only the log takes a lock here.
 */
#include "Objects.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

namespace jux {

DataRef makeCopiedData(const void* data, size_t size)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>(size);
    // With size 0 the source pointer is not touched and may be null.
    if (size)
        std::memcpy(bytes->data(), data, size);
    auto block = std::make_shared<DataBlock>();
    // The pointer stays valid because the vector is not resized after this; the owner set below
    // keeps it alive.
    block->data = bytes->data();
    block->size = size;
    block->owner = bytes;
    return block;
}

// Cloning takes new references to the frame's buffers instead of copying a reference-counted
// picture. Returns null when out of memory, which callers must check.
DataRef makeFrameData(const AVFrame* frame)
{
    AVFrame* copy = av_frame_clone(frame);
    if (!copy)
        return nullptr;
    auto block = std::make_shared<DataBlock>();
    block->owner = std::shared_ptr<AVFrame>(copy, [](AVFrame* f) { av_frame_free(&f); });
    block->frame = copy;
    block->data = copy->data[0];
    // Counts from data[0] to the end of the first buffer, as a frame may start inside it: 1000
    // bytes with data[0] at byte 64 leave 936.
    if (copy->buf[0])
        block->size = copy->buf[0]->size - size_t(copy->data[0] - copy->buf[0]->data);
    return block;
}

// Works as makeFrameData() does: the block owns a cloned packet, and null means the clone failed.
DataRef makePacketData(const AVPacket* packet)
{
    AVPacket* copy = av_packet_clone(packet);
    if (!copy)
        return nullptr;
    auto block = std::make_shared<DataBlock>();
    block->owner = std::shared_ptr<AVPacket>(copy, [](AVPacket* p) { av_packet_free(&p); });
    block->packet = copy;
    block->data = copy->data;
    block->size = size_t(copy->size);
    return block;
}

// Meant for text and double-quoted attributes; an apostrophe is left as it is.
std::string xmlEscape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML 1.0 forbids most control characters even when escaped, so they become '?'.
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and be replaced too.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                out += '?';
            else
                out += c;
        }
    }
    return out;
}

Ref<JUXTable> newTable()
{
    return Ref<JUXTable>::adopt(new JUXTable());
}

} // namespace jux

using jux::Fract;

// A linear search. The pointer refers into entries, so it must not be kept across set() or
// remove().
const JUXTable::Entry* JUXTable::find(const std::string& key) const
{
    for (const auto& e : entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

// Replacing in place keeps each key unique and in its first position, which is also the order
// writeXml() prints.
void JUXTable::set(const std::string& key, Entry value)
{
    for (auto& e : entries)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries.emplace_back(key, std::move(value));
}

bool JUXTable::remove(const std::string& key)
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->first == key) {
            entries.erase(it);
            return true;
        }
    return false;
}

// Fractions of a number are cut off, so 29.97 gives 29. A numeric string is not parsed and yields
// the default.
int64_t JUXTable::getInt(const std::string& key, int64_t def) const
{
    const Entry* e = find(key);
    if (!e)
        return def;
    if (auto v = std::get_if<int64_t>(e))
        return *v;
    if (auto v = std::get_if<double>(e))
        return int64_t(*v);
    if (auto v = std::get_if<Fract>(e))
        return int64_t(v->toDouble());
    return def;
}

double JUXTable::getDouble(const std::string& key, double def) const
{
    const Entry* e = find(key);
    if (!e)
        return def;
    if (auto v = std::get_if<int64_t>(e))
        return double(*v);
    if (auto v = std::get_if<double>(e))
        return *v;
    if (auto v = std::get_if<Fract>(e))
        return v->toDouble();
    return def;
}

// The result always has whole set to 0, and out is left untouched when false is returned.
bool JUXTable::getFract(const std::string& key, Fract& out) const
{
    const Entry* e = find(key);
    if (!e)
        return false;
    if (auto v = std::get_if<Fract>(e)) {
        // Folds the whole part into the numerator: 2 1/3 becomes (2 * 3 + 1)/3 = 7/3.
        out = Fract{0, v->whole * v->den + v->num, v->den};
        return true;
    }
    if (auto v = std::get_if<int64_t>(e)) {
        out = Fract{0, *v, 1};
        return true;
    }
    if (auto v = std::get_if<double>(e)) {
        // Keeps six decimals, unreduced: 29.97 becomes 29970000/1000000. The 0.5 takes the value's
        // sign because the cast truncates toward zero.
        out = Fract{0, int64_t(*v * 1000000.0 + (*v >= 0 ? 0.5 : -0.5)), 1000000};
        return true;
    }
    return false;
}

std::string JUXTable::getString(const std::string& key, const std::string& def) const
{
    const Entry* e = find(key);
    if (!e)
        return def;
    if (auto v = std::get_if<std::string>(e))
        return *v;
    return def;
}

jux::DataRef JUXTable::getData(const std::string& key) const
{
    const Entry* e = find(key);
    if (!e)
        return nullptr;
    if (auto v = std::get_if<jux::DataRef>(e))
        return *v;
    return nullptr;
}

// The pointer is borrowed: it holds no reference of its own, so it is good only while something
// else keeps the nested table alive.
JUXTable* JUXTable::getTable(const std::string& key) const
{
    const Entry* e = find(key);
    if (!e)
        return nullptr;
    if (auto v = std::get_if<jux::Ref<JUXValue>>(e))
        if (*v && (*v)->kind == JuxKind::Table)
            return static_cast<JUXTable*>(v->get());
    return nullptr;
}

jux::StreamInfoRef JUXTable::getStreamInfo(const std::string& key) const
{
    const Entry* e = find(key);
    if (!e)
        return nullptr;
    if (auto v = std::get_if<jux::StreamInfoRef>(e))
        return *v;
    return nullptr;
}

// A shallow copy: keys can be changed independently, but nested tables and data blocks are shared
// with the original.
jux::Ref<JUXTable> JUXTable::clone() const
{
    auto t = jux::newTable();
    t->entries = entries;
    return t;
}

namespace {

void writeValueXml(const JUXValue* v, std::string& out, int indent)
{
    if (!v)
        return;
    if (v->kind == JuxKind::Table) {
        static_cast<const JUXTable*>(v)->writeXml(out, indent);
    } else if (v->kind == JuxKind::List) {
        auto* list = static_cast<const JUXList*>(v);
        out.append(size_t(indent), ' ');
        out += "<list count=\"" + std::to_string(list->items.size()) + "\">\n";
        for (const auto& item : list->items)
            writeValueXml(item.get(), out, indent + 2);
        out.append(size_t(indent), ' ');
        out += "</list>\n";
    }
}

} // namespace

void JUXTable::writeXml(std::string& out, int indent) const
{
    out.append(size_t(indent), ' ');
    out += "<table>\n";
    for (const auto& [key, value] : entries) {
        out.append(size_t(indent + 2), ' ');
        out += "<entry key=\"" + jux::xmlEscape(key) + "\"";
        // The longest case is a fraction: three numbers of up to 20 characters plus 27 of fixed
        // text and a terminator make 88 bytes.
        char buf[96];
        if (auto v = std::get_if<int64_t>(&value)) {
            std::snprintf(buf, sizeof buf, " type=\"int\" value=\"%" PRId64 "\"/>\n", *v);
            out += buf;
        } else if (auto v = std::get_if<double>(&value)) {
            // 17 significant digits are enough to read back the same double.
            std::snprintf(buf, sizeof buf, " type=\"double\" value=\"%.17g\"/>\n", *v);
            out += buf;
        } else if (auto v = std::get_if<Fract>(&value)) {
            std::snprintf(buf, sizeof buf,
                          " type=\"fract\" value=\"%" PRId64 " %" PRId64 "/%" PRId64 "\"/>\n", v->whole,
                          v->num, v->den);
            out += buf;
        } else if (auto v = std::get_if<std::string>(&value)) {
            out += " type=\"string\" value=\"" + jux::xmlEscape(*v) + "\"/>\n";
        } else if (auto v = std::get_if<jux::DataRef>(&value)) {
            out += " type=\"data\" size=\"" + std::to_string(*v ? (*v)->size : 0) + "\"/>\n";
        } else if (auto v = std::get_if<jux::Ref<JUXValue>>(&value)) {
            out += ">\n";
            writeValueXml(v->get(), out, indent + 4);
            out.append(size_t(indent + 2), ' ');
            out += "</entry>\n";
        } else {
            out += " type=\"stream\"/>\n";
        }
    }
    out.append(size_t(indent), ' ');
    out += "</table>\n";
}

// The list takes a reference of its own and the caller keeps theirs. A null or a full list gives
// false and changes nothing.
bool JUXList::add(JUXValue* v)
{
    if (!v || full())
        return false;
    items.push_back(jux::Ref<JUXValue>::share(v));
    // Counts removals as well as additions, so it moves even when the length ends up the same.
    ++traffic;
    return true;
}

jux::Ref<JUXValue> JUXList::removeFirst()
{
    if (items.empty())
        return {};
    jux::Ref<JUXValue> v = std::move(items.front());
    items.erase(items.begin());
    ++traffic;
    return v;
}

void JUXLog::append(const std::string& category, const std::string& line)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    // The time stamp is built before locking, using localtime_r and local buffers, so the lock
    // covers only the shared buffer.
    std::lock_guard<std::mutex> lock(mutex);
    buffer += "[";
    buffer += stamp;
    buffer += " ";
    buffer += category;
    buffer += "] ";
    buffer += line;
    if (line.empty() || line.back() != '\n')
        buffer += '\n';
    // Keep the log bounded: a failing graph worked in a loop must not eat memory.
    constexpr size_t limit = 1u << 20;
    // Cutting back to half the limit avoids an erase on every later append. At 1048600 bytes the
    // oldest 524312 go and 524288 stay, so the first remaining line may be incomplete.
    if (buffer.size() > limit)
        buffer.erase(0, buffer.size() - limit / 2);
}

std::string JUXLog::text() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy made under the lock, since another thread may append right afterwards.
    return buffer;
}
