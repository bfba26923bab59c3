/*
 * Checks the conversion of a pixel mask into a native region: masks that need no region, the edges
 * of a plain rectangle, and a mask with too many rectangles for one call. Regions are compared
 * through their bounding box, single points or EqualRgn, and the call log shows how the large one
 * was put together.
 */
#include "TestMask.h"
#include "orvo/gui/win32/CRegionCreator.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvo;
using namespace orvo::gui;
using namespace orvo::gui::win32;
namespace wa = winapi;
using guitest::TestMask;

// A checkerboard of single pixels: one rectangle per set pixel.
TestMask checkerboard(std::int32_t width, std::int32_t height, std::int32_t count)
{
    TestMask mask(width, height);
    std::int32_t placed = 0;
    // Odd rows start at x = 1, so no two set pixels share an edge. With a width of 200 each row
    // takes 100 pixels, and 5000 pixels end after row 49.
    for (std::int32_t y = 0; y < height && placed < count; ++y) {
        for (std::int32_t x = (y & 1); x < width && placed < count; x += 2, ++placed) {
            mask.set(x, y);
        }
    }
    return mask;
}

bool sameRegion(wa::HRGN a, wa::HRGN b)
{
    return wa::EqualRgn(a, b) != 0;
}

TEST(RegionCreator, FullAndEmptyMasks)
{
    // A non-null start value shows that the handle is really overwritten. Full and empty masks
    // both give null, so only the return value tells them apart.
    wa::HRGN region = reinterpret_cast<wa::HRGN>(1);
    EXPECT_TRUE(CRegionCreator::createRegion(region, TestMask(30, 20, 1)));
    EXPECT_EQ(region, nullptr);
    region = reinterpret_cast<wa::HRGN>(1);
    EXPECT_FALSE(CRegionCreator::createRegion(region, TestMask(30, 20)));
    EXPECT_EQ(region, nullptr);
}

TEST(RegionCreator, StoresRectanglesAsEdges)
{
    wa::test::Harness harness;
    TestMask mask(10, 10);
    for (std::int32_t y = 3; y < 8; ++y) {
        for (std::int32_t x = 2; x < 6; ++x) {
            mask.set(x, y);
        }
    }
    wa::HRGN region = nullptr;
    ASSERT_TRUE(CRegionCreator::createRegion(region, mask));
    wa::RECT box{};
    EXPECT_EQ(wa::GetRgnBox(region, &box), wa::SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 3);
    // The set pixels run from 2 to 5 and from 3 to 7; right and bottom lie one past the last
    // pixel.
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 8);
    wa::DeleteObject(region);
}

TEST(RegionCreator, BuildsInBlocksAndFallsBack)
{
    wa::test::Harness harness;
    const TestMask mask = checkerboard(200, 60, 5000);
    wa::HRGN region = nullptr;
    {
        wa::test::CallLog log({"ExtCreateRegion", "CombineRgn"});
        ASSERT_TRUE(CRegionCreator::createRegion(region, mask));
        const std::vector<wa::test::CallLog::Call> calls = log.take();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].function, "ExtCreateRegion");
        // The 5000 rectangles are split into a first block of 4094 and a rest of 906, which are
        // then joined by one CombineRgn.
        EXPECT_EQ(calls[0].argument, 4094);
        EXPECT_EQ(calls[1].argument, 906);
        EXPECT_EQ(calls[2].function, "CombineRgn");
        EXPECT_EQ(calls[2].argument, wa::RGN_OR);
    }
    wa::RECT box{};
    EXPECT_EQ(wa::GetRgnBox(region, &box), wa::COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 200);
    EXPECT_EQ(box.bottom, 50);
    EXPECT_TRUE(wa::PtInRegion(region, 0, 0));
    EXPECT_FALSE(wa::PtInRegion(region, 1, 0));
    EXPECT_TRUE(wa::PtInRegion(region, 1, 1));

    // With ExtCreateRegion failing the region must be built another way, and it has to cover
    // exactly the same pixels.
    wa::test::failCall("ExtCreateRegion", wa::ERROR_INVALID_PARAMETER);
    wa::HRGN fallback = nullptr;
    ASSERT_TRUE(CRegionCreator::createRegion(fallback, mask));
    EXPECT_TRUE(sameRegion(region, fallback));
    wa::DeleteObject(fallback);
    wa::DeleteObject(region);

    wa::test::failCall("ExtCreateRegion", 0);
}

} // namespace
