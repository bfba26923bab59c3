// Contexts and messages: what the program hands to the extractors.
#include "LastError.h"
#include "Objects.h"

#include <map>
#include <mutex>
#include <new>

namespace vantel::plugin {
namespace {

// A set of named strings plus one flag behind a C function table. The mutex guards both, so
// threads may share a context; the kind never changes and is read without the lock.
class Context final : public RefCounted<Context, VantelContext> {
public:
    explicit Context(std::int32_t kind) : RefCounted(&table), m_kind(kind) {}

private:
    // The casts hold because this class's table is attached only to Context objects.
    static Context& self(VantelContext* c) { return *static_cast<Context*>(c); }
    static const Context& self(const VantelContext* c) { return *static_cast<const Context*>(c); }

    // Stores its own copies of both strings, replacing the value of a name already present.
    // Returns 1, or 0 with the last error set.
    static std::int32_t setValue(VantelContext* c, const char* name, const char* value)
    {
        if (!name || !value) {
            setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "null name or value", "VantelContext::setValue");
            return 0;
        }
        try {
            Context& context = self(c);
            std::lock_guard lock(context.m_mutex);
            context.m_values.insert_or_assign(std::string(name), std::string(value));
            return 1;
        } catch (const std::bad_alloc&) {
            setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "VantelContext::setValue");
            return 0;
        }
    }
    // Hands out a new text object with a copy, so a later setValue() does not change a text
    // already fetched. Null has several meanings: a null name and an unknown name return it
    // without setting an error, while running out of memory does set one.
    static VantelText* getValue(const VantelContext* c, const char* name)
    {
        if (!name)
            return nullptr;
        try {
            const Context& context = self(c);
            std::lock_guard lock(context.m_mutex);
            auto found = context.m_values.find(name);
            return found == context.m_values.end() ? nullptr : newText(found->second);
        } catch (const std::bad_alloc&) {
            setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "VantelContext::getValue");
            return nullptr;
        }
    }
    // Counts distinct names: setting the same name twice still gives 1.
    static std::int32_t getValueCount(const VantelContext* c)
    {
        const Context& context = self(c);
        std::lock_guard lock(context.m_mutex);
        return static_cast<std::int32_t>(context.m_values.size());
    }
    static void setFlag(VantelContext* c, std::int32_t flag)
    {
        Context& context = self(c);
        std::lock_guard lock(context.m_mutex);
        context.m_flag = flag;
    }
    static std::int32_t getFlag(const VantelContext* c)
    {
        const Context& context = self(c);
        std::lock_guard lock(context.m_mutex);
        return context.m_flag;
    }
    static std::int32_t getKind(const VantelContext* c) { return self(c).m_kind; }

    static constexpr VantelContextFunctions table = {&addRef,        &release, &setValue, &getValue,
                                                     &getValueCount, &setFlag, &getFlag,  &getKind};

    const std::int32_t m_kind;
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
    std::int32_t m_flag = 0;
};

// Both fields are fixed at construction, so a message needs no lock.
class Message final : public RefCounted<Message, VantelMessage> {
public:
    Message(std::int32_t kind, std::uint64_t generation)
        : RefCounted(&table), m_kind(kind), m_generation(generation)
    {
    }

private:
    static const Message& self(const VantelMessage* m) { return *static_cast<const Message*>(m); }
    static std::int32_t getKind(const VantelMessage* m) { return self(m).m_kind; }
    static std::uint64_t getGeneration(const VantelMessage* m) { return self(m).m_generation; }
    static constexpr VantelMessageFunctions table = {&addRef, &release, &getKind, &getGeneration};

    const std::int32_t m_kind;
    const std::uint64_t m_generation;
};

// Shared by all messages of the process. It is incremented before use, so the first message gets 1
// and the starting 0 is not handed out. Being atomic, it gives messages created at the same time
// on different threads different numbers.
std::atomic<std::uint64_t> g_lastGeneration{0};

} // namespace
} // namespace vantel::plugin

// The kind is stored as given, without a check, and the second argument is ignored.
extern "C" VANTEL_API VantelContext* Vantel_createContext(int32_t kind, int32_t /*reserved*/)
{
    using namespace vantel::plugin;
    try {
        return new Context(kind);
    } catch (const std::bad_alloc&) {
        // Exceptions must not cross the C interface, so a failed allocation becomes a null result
        // with the last error set.
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "Vantel_createContext");
        return nullptr;
    }
}

extern "C" VANTEL_API VantelMessage* Vantel_createMessage(int32_t kind)
{
    using namespace vantel::plugin;
    try {
        return new Message(kind, ++g_lastGeneration);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "Vantel_createMessage");
        return nullptr;
    }
}
