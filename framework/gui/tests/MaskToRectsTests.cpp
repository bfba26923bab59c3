/*
 * Checks how a byte mask is split into rectangles. Small masks with a known answer are compared
 * with exact lists, while large pseudo-random ones go through a check that counts how often each
 * pixel is covered and that the list is sorted by row, then column.
 */
#include "TestMask.h"
#include "orvo/gui/CMaskToRects.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::gui;
using guitest::TestMask;

// Copies the rectangles out, because the splitter that holds them ends with this function.
std::vector<CRect> rectsOf(const IMask& mask)
{
    CMaskToRects splitter;
    splitter.compute(mask);
    std::vector<CRect> rects;
    for (std::int32_t i = 0; i < splitter.getRectCount(); ++i) {
        rects.push_back(splitter.getRect(i));
    }
    return rects;
}

// Every set pixel is covered exactly once and nothing else is.
void expectExactCover(const TestMask& mask, const std::vector<CRect>& rects)
{
    std::vector<int> cover(mask.bytes.size(), 0);
    for (const CRect& r : rects) {
        // An empty rectangle covers no pixel, so the count below would not notice it.
        ASSERT_GT(r.width, 0);
        ASSERT_GT(r.height, 0);
        for (std::int32_t y = r.y; y < r.y + r.height; ++y) {
            for (std::int32_t x = r.x; x < r.x + r.width; ++x) {
                ++cover[std::size_t(y * mask.width + x)];
            }
        }
    }
    for (std::size_t i = 0; i < cover.size(); ++i) {
        // Any non-zero byte counts as set. A count of 2 means an overlap, and 0 on a set pixel
        // means a gap.
        ASSERT_EQ(cover[i], mask.bytes[i] ? 1 : 0) << "pixel " << i % mask.width << "," << i / mask.width;
    }
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const CRect& a = rects[i - 1];
        const CRect& b = rects[i];
        EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x)) << i;
    }
}

TEST(MaskToRects, SimpleMasks)
{
    EXPECT_TRUE(rectsOf(TestMask(8, 5)).empty());
    EXPECT_EQ(rectsOf(TestMask(8, 5, 7)), std::vector<CRect>{CRect(0, 0, 8, 5)});
    EXPECT_TRUE(rectsOf(TestMask(0, 5, 1)).empty());
    EXPECT_TRUE(rectsOf(TestMask(5, 0, 1)).empty());
    TestMask leftHalf(8, 5);
    leftHalf.fill(CRect(0, 0, 4, 5));
    EXPECT_EQ(rectsOf(leftHalf), std::vector<CRect>{CRect(0, 0, 4, 5)});
    TestMask single(3, 3);
    single.set(1, 1, 200);
    EXPECT_EQ(rectsOf(single), std::vector<CRect>{CRect(1, 1, 1, 1)});
}

TEST(MaskToRects, RingGivesFourSortedRectangles)
{
    TestMask ring(10, 8);
    ring.fill(CRect(0, 0, 10, 8));
    for (std::int32_t y = 2; y < 6; ++y) {
        for (std::int32_t x = 3; x < 7; ++x) {
            ring.set(x, y, 0);
        }
    }
    // The side columns take the full height and the bars fill the 4 pixels between them: 24 + 8 +
    // 24 + 8 = 64, which is 80 less the 16 of the hole.
    const std::vector<CRect> expected{CRect(0, 0, 3, 8), CRect(3, 0, 4, 2), CRect(7, 0, 3, 8),
                                      CRect(3, 6, 4, 2)};
    EXPECT_EQ(rectsOf(ring), expected);
}

TEST(MaskToRects, RandomMaskIsCoveredExactly)
{
    std::mt19937 random(1234);
    TestMask noise(300, 200);
    for (auto& byte : noise.bytes) {
        // About a third of the pixels are clear; the others get 1 to 255, so the cast never wraps
        // to 0.
        byte = random() % 3 == 0 ? 0 : std::uint8_t(1 + random() % 255);
    }
    expectExactCover(noise, rectsOf(noise));

    TestMask blobs(300, 200);
    for (int i = 0; i < 40; ++i) {
        // At most 279 + 20 = 299 across and 179 + 20 = 199 down, so each blob stays inside the
        // mask.
        const std::int32_t x = std::int32_t(random() % 280);
        const std::int32_t y = std::int32_t(random() % 180);
        blobs.fill(CRect(x, y, 1 + std::int32_t(random() % 20), 1 + std::int32_t(random() % 20)));
    }
    expectExactCover(blobs, rectsOf(blobs));
}

TEST(MaskToRects, ClearEmptiesTheList)
{
    CMaskToRects splitter;
    splitter.compute(TestMask(4, 4, 1));
    EXPECT_EQ(splitter.getRectCount(), 1);
    splitter.clear();
    EXPECT_EQ(splitter.getRectCount(), 0);
}

} // namespace
