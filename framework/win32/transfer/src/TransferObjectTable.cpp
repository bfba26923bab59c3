/*
 * Keeps counted references to objects in one process-wide map under random 64-bit keys, so that a
 * block of bytes can name an object without holding its address. The free functions forward to a
 * single ObjectTable created on first use, whose mutex guards both the map and the random
 * generator.
 */
#include "TransferObjectTable.h"

#include <mutex>
#include <random>
#include <unordered_map>

namespace orvo::win32::transfer {

namespace {

class ObjectTable {
public:
    std::uint64_t add(IBase* object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::uint64_t token;
        do {
            // Zero is drawn again because callers use it for "no token yet".
            token = m_random();
        } while (token == 0 || m_objects.count(token) != 0);
        m_objects.emplace(token, P<IBase>(object));
        return token;
    }

    void replace(std::uint64_t token, IBase* object)
    {
        // Declared outside the locked scope so that the old object is released after unlocking.
        // Its destructor may call back into this table, and the mutex is not recursive.
        P<IBase> old;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            P<IBase>& slot = m_objects[token];
            old = std::move(slot);
            slot = object;
        }
    }

    void remove(std::uint64_t token)
    {
        P<IBase> old; // released after the lock
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_objects.find(token);
            if (found == m_objects.end()) {
                return;
            }
            old = std::move(found->second);
            m_objects.erase(found);
        }
    }

    P<IBase> find(std::uint64_t token)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_objects.find(token);
        // The counted pointer is copied under the lock, so a concurrent remove cannot destroy the
        // object before the caller has it.
        return found == m_objects.end() ? P<IBase>() : found->second;
    }

private:
    std::mutex m_mutex;
    // Tokens are not guessable from one another or from addresses.
    std::mt19937_64 m_random{std::random_device{}()};
    std::unordered_map<std::uint64_t, P<IBase>> m_objects;
};

ObjectTable& table()
{
    // Never destroyed: data objects may still drop tokens during exit.
    static ObjectTable* objects = new ObjectTable;
    return *objects;
}

} // namespace

std::uint64_t addObject(IBase* object)
{
    return table().add(object);
}

void replaceObject(std::uint64_t token, IBase* object)
{
    table().replace(token, object);
}

void removeObject(std::uint64_t token)
{
    table().remove(token);
}

P<IBase> findObject(std::uint64_t token)
{
    return table().find(token);
}

} // namespace orvo::win32::transfer
