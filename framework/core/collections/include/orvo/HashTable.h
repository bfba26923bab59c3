#pragma once

// A map with separate chaining over String or 32-bit integer keys. Each node
// keeps its key's hash; lookups compare hashes before keys, and a rehash
// moves nodes by their stored hashes. Bucket counts grow by the growth
// factor (10, 20, 40, ... with the usual 0, 0.8, 2.0). Iteration order
// carries no meaning. Not synchronised.

#include "orvo/Object.h"
#include "orvo/String.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace orvo {

// How keys are hashed and compared.
template <class K> struct THashKeyTraits;

template <> struct THashKeyTraits<String> {
    // The string's hashCode: equal texts in different encodings hash alike.
    static std::uint32_t hash(const String& key) { return static_cast<std::uint32_t>(key->hashCode()); }
    // Code points compared with case.
    static bool equal(const String& a, const String& b)
    {
        return a->getLength() == b->getLength() && a->equalsAt(b.get(), 0, -1);
    }
};

template <> struct THashKeyTraits<std::int32_t> {
    static std::uint32_t hash(std::int32_t key) { return static_cast<std::uint32_t>(key); }
    static bool equal(std::int32_t a, std::int32_t b) { return a == b; }
};

class CSimpleHashTableTemplateBase : public CObject {
public:
    struct NodeBase {
        std::uint32_t hash = 0;
        NodeBase* next = nullptr;
    };

    // Walks every node: bucket by bucket, each chain from its head.
    class Cursor {
    public:
        explicit Cursor(const CSimpleHashTableTemplateBase& table)
            : m_buckets(table.m_buckets.get()), m_bucketCount(table.m_bucketCount)
        {
        }
        // Moves to the next node; false after the last one.
        bool advance()
        {
            if (m_node && m_node->next) {
                m_node = m_node->next;
                return true;
            }
            m_node = nullptr;
            while (++m_bucket < static_cast<std::int64_t>(m_bucketCount)) {
                if (m_buckets[m_bucket]) {
                    m_node = m_buckets[m_bucket];
                    return true;
                }
            }
            return false;
        }
        NodeBase* node() const { return m_node; }

    private:
        NodeBase* const* m_buckets;
        std::uint32_t m_bucketCount;
        std::int64_t m_bucket = -1;
        NodeBase* m_node = nullptr;
    };

    CSimpleHashTableTemplateBase(std::int32_t initialBuckets, double loadFactor, double growthFactor);
    CSimpleHashTableTemplateBase(const CSimpleHashTableTemplateBase&) = delete;
    CSimpleHashTableTemplateBase& operator=(const CSimpleHashTableTemplateBase&) = delete;

    std::int32_t getCount() const { return m_entryCount; }
    std::uint32_t getBucketCount() const { return m_bucketCount; }

protected:
    NodeBase* bucketHead(std::uint32_t hash) const
    {
        return m_bucketCount == 0 ? nullptr : m_buckets[hash % m_bucketCount];
    }
    // Grows first when the table would pass its load factor.
    void link(NodeBase* node);
    // Unlinks the node of that hash for which `matches` holds; null when none.
    template <class Matches> NodeBase* unlink(std::uint32_t hash, Matches matches)
    {
        if (m_bucketCount == 0) {
            return nullptr;
        }
        NodeBase** slot = &m_buckets[hash % m_bucketCount];
        for (; *slot; slot = &(*slot)->next) {
            if ((*slot)->hash == hash && matches(*slot)) {
                NodeBase* node = *slot;
                *slot = node->next;
                --m_entryCount;
                return node;
            }
        }
        return nullptr;
    }
    // Detaches every node, leaving the table as new; returns the chain.
    NodeBase* detachAll();

private:
    void rehash();

    double m_loadFactor;
    double m_growthFactor;
    std::unique_ptr<NodeBase*[]> m_buckets;
    std::uint32_t m_bucketCount = 0;
    std::int32_t m_entryCount = 0;
};

template <class K, class V, class Traits = THashKeyTraits<K>>
class TSimpleHashTable : public CSimpleHashTableTemplateBase {
public:
    struct Node : NodeBase {
        Node(std::uint32_t h, const K& k, const V& v) : key(k), value(v) { hash = h; }
        K key;
        V value;
    };

    explicit TSimpleHashTable(std::int32_t initialBuckets = 0, double loadFactor = 0.8,
                              double growthFactor = 2.0)
        : CSimpleHashTableTemplateBase(initialBuckets, loadFactor, growthFactor)
    {
    }
    ~TSimpleHashTable() override { clear(); }

    // The node of the key or null; hands the key's hash out when asked.
    Node* find(const K& key, std::uint32_t* hashOut = nullptr) const
    {
        std::uint32_t hash = Traits::hash(key);
        if (hashOut) {
            *hashOut = hash;
        }
        for (NodeBase* node = bucketHead(hash); node; node = node->next) {
            if (node->hash == hash && Traits::equal(static_cast<Node*>(node)->key, key)) {
                return static_cast<Node*>(node);
            }
        }
        return nullptr;
    }

    // Replaces the value of an existing key, else adds a node.
    void put(const K& key, const V& value)
    {
        std::uint32_t hash;
        if (Node* node = find(key, &hash)) {
            node->value = value;
            return;
        }
        std::unique_ptr<Node> node(new Node(hash, key, value));
        link(node.get());
        node.release();
    }

    bool removeKey(const K& key)
    {
        std::uint32_t hash = Traits::hash(key);
        NodeBase* node = unlink(hash, [&](NodeBase* candidate) {
            return Traits::equal(static_cast<Node*>(candidate)->key, key);
        });
        delete static_cast<Node*>(node);
        return node != nullptr;
    }

    // Destroys every node and frees the buckets; the next put starts anew.
    void clear()
    {
        NodeBase* node = detachAll();
        while (node) {
            NodeBase* next = node->next;
            delete static_cast<Node*>(node);
            node = next;
        }
    }

    // Visits every node; the table must not change during the walk.
    template <class Visit> void forEach(Visit visit) const
    {
        Cursor cursor(*this);
        while (cursor.advance()) {
            Node* node = static_cast<Node*>(cursor.node());
            visit(node->key, node->value);
        }
    }
};

} // namespace orvo
