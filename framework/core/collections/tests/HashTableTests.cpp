/*
 * Checks the chained growth, lookup and removal of the hash table, with strings, integers and
 * counted references as contents. Buckets are allocated by the first put, grow as entries arrive
 * and are given up by clear, so several tests watch the bucket count next to the entries.
 */
#include "orvo/HashTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvo;

TEST(HashTableTest, NewTableHasNoBuckets)
{
    TSimpleHashTable<String, std::int32_t> table;
    EXPECT_EQ(table.getBucketCount(), 0u);
    std::uint32_t hash = 0;
    EXPECT_EQ(table.find(String("a"), &hash), nullptr);
    // The hash is handed back even when nothing is found, and even while there are no buckets.
    EXPECT_EQ(hash, static_cast<std::uint32_t>(String("a")->hashCode()));
}

TEST(HashTableTest, GrowsBeforeTheEighthEntry)
{
    TSimpleHashTable<std::int32_t, std::int32_t> table(0, 0.8, 2.0);
    // The table doubles as the count reaches eight tenths of the buckets: 10 * 0.8 = 8 and 20 *
    // 0.8 = 16, so the eighth entry finds 20 buckets and the sixteenth 40.
    const std::uint32_t expectedBuckets[] = {10, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 40};
    for (std::int32_t i = 0; i < 16; ++i) {
        table.put(i, i * 10);
        EXPECT_EQ(table.getBucketCount(), expectedBuckets[i]) << "after entry " << i + 1;
    }
    // Every key must still be found after two enlargements.
    for (std::int32_t i = 0; i < 16; ++i) {
        auto* node = table.find(i);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->value, i * 10);
    }
    // An existing key gets a new value in place: the count stays 16 and nothing grows.
    table.put(3, 99);
    EXPECT_EQ(table.getCount(), 16);
    EXPECT_EQ(table.getBucketCount(), 40u);
    EXPECT_EQ(table.find(3)->value, 99);
}

// Equal texts must give equal hashes in any encoding, or these lookups would search the wrong
// bucket.
TEST(HashTableTest, StringKeys)
{
    TSimpleHashTable<String, std::int32_t> table;
    table.put(String("Key"), 1);
    // The same text in another encoding finds the entry; case matters.
    EXPECT_NE(table.find(String(u"Key")), nullptr);
    EXPECT_NE(table.find(String::fromUTF8("Key", -1)), nullptr);
    EXPECT_EQ(table.find(String("key")), nullptr);
    EXPECT_EQ(table.find(String("Ke")), nullptr);
    EXPECT_EQ(table.find(String("Keys")), nullptr);
}

TEST(HashTableTest, NegativeIntegerKeysUseTheUnsignedHash)
{
    TSimpleHashTable<std::int32_t, String> table;
    table.put(-1, String("minus one"));
    ASSERT_NE(table.find(-1), nullptr);
    // The signed key is taken as unsigned, so -1 becomes the largest 32-bit value and no negative
    // bucket index can arise.
    EXPECT_EQ(table.find(-1)->hash, 0xFFFFFFFFu);
    EXPECT_TRUE(table.removeKey(-1));
    EXPECT_FALSE(table.removeKey(-1));
    EXPECT_EQ(table.getCount(), 0);
}

TEST(HashTableTest, ValuesAreReleasedOnRemoveAndClear)
{
    P<CObject> value = createObject<CObject>();
    TSimpleHashTable<String, P<IBase>> table;
    table.put(String("a"), P<IBase>(value.get()));
    table.put(String("b"), P<IBase>(value.get()));
    // One reference belongs to the variable and one to each of the two entries.
    EXPECT_EQ(value->getReferenceCount(), 3);
    table.removeKey(String("a"));
    EXPECT_EQ(value->getReferenceCount(), 2);
    table.clear();
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(table.getBucketCount(), 0u);
    // A cleared table can be used again and allocates its first ten buckets anew. Null is accepted
    // as a value.
    table.put(String("c"), nullptr);
    EXPECT_EQ(table.getBucketCount(), 10u);
}

TEST(HashTableTest, IterationVisitsEveryEntry)
{
    TSimpleHashTable<std::int32_t, std::int32_t> table;
    std::int32_t expected = 0;
    for (std::int32_t i = 1; i <= 30; ++i) {
        table.put(i * 7, i);
        expected += i;
    }
    std::int32_t sum = 0;
    std::int32_t visits = 0;
    table.forEach([&](std::int32_t, std::int32_t value) {
        sum += value;
        ++visits;
    });
    // The number of visits and the sum, 465, are checked together, so one entry skipped and
    // another visited twice would show.
    EXPECT_EQ(visits, 30);
    EXPECT_EQ(sum, expected);
}
