/*
 * Chains nodes into an array of buckets without knowing their key or value type; each node carries
 * its own hash and next pointer. link adds a node and first calls rehash when the table is too
 * full, and detachAll hands all nodes back as one list. Nodes are neither allocated nor freed
 * here.
 */
#include "orvo/HashTable.h"

namespace orvo {

CSimpleHashTableTemplateBase::CSimpleHashTableTemplateBase(std::int32_t initialBuckets, double loadFactor,
                                                           double growthFactor)
    : m_loadFactor(loadFactor), m_growthFactor(growthFactor)
{
    // A size of zero or less allocates nothing; link then creates the first buckets.
    if (initialBuckets > 0) {
        m_buckets.reset(new NodeBase*[static_cast<std::size_t>(initialBuckets)]());
        m_bucketCount = static_cast<std::uint32_t>(initialBuckets);
    }
}

void CSimpleHashTableTemplateBase::link(NodeBase* node)
{
    // Has to run before the modulo below, because it also turns zero buckets into 10. With 10
    // buckets and a load factor of 0.8, the eighth entry triggers it: 8 <= 7 + 1.
    if (static_cast<double>(m_bucketCount) * m_loadFactor <= static_cast<double>(m_entryCount) + 1.0) {
        rehash();
    }
    NodeBase*& head = m_buckets[node->hash % m_bucketCount];
    node->next = head;
    head = node;
    ++m_entryCount;
}

void CSimpleHashTableTemplateBase::rehash()
{
    std::uint32_t count = 10;
    if (m_bucketCount != 0) {
        double grown = static_cast<double>(m_bucketCount) * m_growthFactor;
        count = grown > static_cast<double>(m_bucketCount) && grown < 4294967295.0
                    ? static_cast<std::uint32_t>(grown)
                    : m_bucketCount + 1;
        // Truncation can undo the growth: 10 buckets times 1.05 is 10.5, cut to 10, so 11 is used.
        if (count <= m_bucketCount) {
            count = m_bucketCount + 1;
        }
    }
    // Allocated before anything moves: a failure leaves the old buckets.
    std::unique_ptr<NodeBase*[]> buckets(new NodeBase*[count]());
    for (std::uint32_t i = 0; i < m_bucketCount; ++i) {
        NodeBase* node = m_buckets[i];
        while (node) {
            NodeBase* next = node->next;
            NodeBase*& head = buckets[node->hash % count];
            node->next = head;
            head = node;
            node = next;
        }
    }
    m_buckets.swap(buckets);
    m_bucketCount = count;
}

// The caller takes over the returned list, linked through next. The table is left without buckets
// and can be filled again.
CSimpleHashTableTemplateBase::NodeBase* CSimpleHashTableTemplateBase::detachAll()
{
    NodeBase* all = nullptr;
    for (std::uint32_t i = 0; i < m_bucketCount; ++i) {
        NodeBase* node = m_buckets[i];
        while (node) {
            NodeBase* next = node->next;
            node->next = all;
            all = node;
            node = next;
        }
    }
    m_buckets.reset();
    m_bucketCount = 0;
    m_entryCount = 0;
    return all;
}

} // namespace orvo
