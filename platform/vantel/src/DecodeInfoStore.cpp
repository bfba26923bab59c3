// The decode-info store's debug text, and text objects.
#include "LastError.h"
#include "Objects.h"

#include <new>

namespace vantel::plugin {
namespace {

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

} // namespace

VantelText* newText(std::string text)
{
    return new Text(std::move(text));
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
        // Nothing is decoded yet: the store is empty.
        return newText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<decodeinfo-store/>\n");
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", operation);
        return nullptr;
    }
}
