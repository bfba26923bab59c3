// The decode-info store and its debug text, and text objects.
#include "DecodeInfoStore.h"

#include "LastError.h"
#include "Objects.h"

#include <map>
#include <mutex>
#include <new>
#include <tuple>

namespace vantel::plugin {
namespace {

// Owns its string, which does not change after construction. The pointer from text() is therefore
// valid for as long as the object is held.
class Text final : public RefCounted<Text, VantelText> {
public:
    explicit Text(std::string text) : RefCounted(&table), m_text(std::move(text)) {}

private:
    static const Text& self(const VantelText* t) { return *static_cast<const Text*>(t); }
    static const char* text(const VantelText* t) { return self(t).m_text.c_str(); }
    static std::size_t length(const VantelText* t) { return self(t).m_text.size(); }
    static constexpr VantelTextFunctions table = {&addRef, &release, &text, &length};

    std::string m_text;
};

// What is kept for one combination of decoder, dll and codec.
struct Use {
    bool licenseFree = true;
    unsigned long count = 0;
};
using UseKey = std::tuple<std::string, std::string, std::string>; // decoder, dll, codec

struct Store {
    std::mutex mutex;
    std::map<UseKey, Use> uses;
};
Store& store()
{
    // Created on first use; C++ makes that initialisation thread-safe, so the mutex inside can be
    // relied on from the first call.
    static Store s;
    return s;
}

} // namespace

VantelText* newText(std::string text)
{
    // May throw std::bad_alloc, so callers behind the C interface have to catch it.
    return new Text(std::move(text));
}

void recordDecoderUse(const std::string& decoder, const std::string& dll, const std::string& codec,
                      bool licenseFree) noexcept
{
    try {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        // A key seen for the first time gets a new entry with count 0, which the increment below
        // turns into 1.
        Use& use = s.uses[UseKey(decoder, dll, codec)];
        // The flag is not part of the key, so the latest call decides it for all uses counted
        // there.
        use.licenseFree = licenseFree;
        ++use.count;
    } catch (...) {
        // Debug information only: a use that cannot be counted is left out.
    }
}

} // namespace vantel::plugin

extern "C" VANTEL_API VantelText* Vantel_getDecodeInfoStoreXMLDebugInfo(int32_t flags)
{
    using namespace vantel::plugin;
    constexpr const char* operation = "Vantel_getDecodeInfoStoreXMLDebugInfo";
    if (flags != 0) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "invalid flags: " + std::to_string(flags), operation);
        return nullptr;
    }
    try {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        Store& s = store();
        // Held until the text is complete, so all counts belong to one moment; recordDecoderUse()
        // waits meanwhile.
        std::lock_guard lock(s.mutex);
        if (s.uses.empty())
            return newText(xml + "<decodeinfo-store/>\n");
        xml += "<decodeinfo-store>\n";
        // The map is sorted by decoder, then dll, then codec, so the order of the lines does not
        // depend on the order of use.
        for (const auto& [key, use] : s.uses) {
            xml += "  <decoder name=\"" + escapeXml(std::get<0>(key)) + "\" dll=\"" +
                   escapeXml(std::get<1>(key)) + "\" codec=\"" + escapeXml(std::get<2>(key)) +
                   "\" licensefree=\"" + (use.licenseFree ? "1" : "0") + "\" uses=\"" +
                   std::to_string(use.count) + "\"/>\n";
        }
        return newText(xml + "</decodeinfo-store>\n");
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", operation);
        return nullptr;
    }
}
