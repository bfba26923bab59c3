/*
 * Checks how memory blocks keep size, capacity and contents in step as they are resized, filled,
 * compared and cut, and how rectangles intersect. Blocks are built from byte lists and read back
 * as vectors, so whole contents are compared at once; the rectangle cases come from a table.
 */
#include "orvo/MemoryBlock.h"
#include "orvo/Rect.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace orvo {
namespace {

// The vector is gone once this returns, so the tests rely on the block having copied its bytes.
P<IMemoryBlock> blockOf(std::vector<std::uint8_t> bytes)
{
    return P<IMemoryBlock>(new CMemoryBlock(static_cast<std::int32_t>(bytes.size()), bytes.data()), takeOver);
}

std::vector<std::uint8_t> contents(const IMemoryBlock* block)
{
    return std::vector<std::uint8_t>(block->getData(), block->getData() + block->getSize());
}

TEST(MemoryBlock, Construction)
{
    P<IMemoryBlock> empty = createMemoryBlock();
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->getCapacity(), 0);
    // A block without capacity has a null data pointer, not a pointer to zero bytes.
    EXPECT_EQ(empty->getData(), nullptr);
    P<IMemoryBlock> sized = createMemoryBlock(7);
    EXPECT_EQ(sized->getSize(), 7);
    EXPECT_EQ(sized->getCapacity(), 7);
    EXPECT_EQ(contents(blockOf({1, 2, 3}).get()), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(MemoryBlock, CompareAndStartsWith)
{
    // Sizes are compared before contents: 3 - 5 gives -2. At equal size the bytes count as
    // unsigned, so 0x80 is above 0x7F.
    EXPECT_EQ(blockOf({1, 2, 3})->compare(blockOf({9, 9, 9, 9, 9}).get()), -2);
    EXPECT_EQ(blockOf({1, 0x80})->compare(blockOf({1, 0x7F}).get()), 1);
    EXPECT_EQ(blockOf({1, 0x7F})->compare(blockOf({1, 0x80}).get()), -1);
    EXPECT_EQ(blockOf({4, 5})->compare(blockOf({4, 5}).get()), 0);
    // An empty prefix matches any block.
    EXPECT_TRUE(blockOf({1, 2})->startsWith(createMemoryBlock().get()));
    EXPECT_TRUE(blockOf({1, 2, 3})->startsWith(blockOf({1, 2}).get()));
    EXPECT_FALSE(blockOf({1, 2})->startsWith(blockOf({1, 2, 3}).get()));
}

TEST(MemoryBlock, CapacityAndSize)
{
    std::vector<std::uint8_t> ten(10);
    std::iota(ten.begin(), ten.end(), 0);
    P<IMemoryBlock> block = blockOf(ten);
    // Shrinking the size keeps the capacity at 10, whereas setting the capacity to 0 also drops
    // the contents.
    block->setSize(4);
    EXPECT_EQ(block->getCapacity(), 10);
    EXPECT_EQ(contents(block.get()), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    block->setCapacity(0);
    EXPECT_EQ(block->getSize(), 0);
    EXPECT_EQ(block->getData(), nullptr);
    block->append("ab", 2);
    EXPECT_EQ(block->getCapacity(), 2);
    block->fill(7);
    EXPECT_EQ(contents(block.get()), (std::vector<std::uint8_t>{7, 7}));
    block->assign("xyz", 3);
    EXPECT_EQ(contents(block.get()), (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

// The arguments are a start and a count: (2, 3) removes the values 2, 3 and 4. The second call
// removes the tail, with nothing left behind it to move.
TEST(MemoryBlock, RemoveRange)
{
    std::vector<std::uint8_t> ten(10);
    std::iota(ten.begin(), ten.end(), 0);
    P<IMemoryBlock> block = blockOf(ten);
    block->removeRange(2, 3);
    EXPECT_EQ(contents(block.get()), (std::vector<std::uint8_t>{0, 1, 5, 6, 7, 8, 9}));
    block->removeRange(5, 2);
    EXPECT_EQ(contents(block.get()), (std::vector<std::uint8_t>{0, 1, 5, 6, 7}));
}

TEST(Rect, IntersectionTable)
{
    struct Case {
        CRect a;
        CRect b;
        bool intersects;
        CRect intersection;
    };
    // Right and bottom edges are exclusive: a width of 10 from 0 ends before x = 10, so the first
    // pair only touches. Starting at 9 leaves an overlap one wide. An empty rectangle intersects
    // nothing, even inside the other.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {9, 0, 5, 5}, true, {9, 0, 1, 5}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{2, 3, 4, 5}, {0, 0, 10, 10}, true, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {-5, -5, 6, 6}, true, {0, 0, 1, 1}},
        {{0, 0, 10, 10}, {0, 20, 10, 10}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {4, 4, 0, 0}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b.x << "," << c.b.y << "," << c.b.width << "," << c.b.height);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    }
}

} // namespace
} // namespace orvo
