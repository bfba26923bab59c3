#include "winapi/gdi32.h"

#include <gtest/gtest.h>

using namespace winapi;

TEST(Regions, RectanglesAndEllipsesHoldTheirPixels)
{
    HRGN box = CreateRectRgn(30, 20, 10, 0); // corners put in order
    RECT r{};
    EXPECT_EQ(GetRgnBox(box, &r), SIMPLEREGION);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_TRUE(PtInRegion(box, 10, 0));
    EXPECT_FALSE(PtInRegion(box, 30, 5)) << "right edge exclusive";

    HRGN round = CreateEllipticRgn(0, 0, 100, 50);
    EXPECT_EQ(GetRgnBox(round, &r), COMPLEXREGION);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_TRUE(PtInRegion(round, 50, 25));
    EXPECT_TRUE(PtInRegion(round, 0, 25));
    EXPECT_FALSE(PtInRegion(round, 1, 1));
    EXPECT_FALSE(PtInRegion(round, 98, 48));
    EXPECT_TRUE(DeleteObject(box));
    EXPECT_TRUE(DeleteObject(round));
    EXPECT_FALSE(DeleteObject(round));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Regions, CombineInEveryMode)
{
    struct Case {
        int mode;
        POINT inside;
        POINT outside;
        int kind;
    };
    const Case cases[] = {
        {RGN_AND, {15, 15}, {5, 5}, SIMPLEREGION},  {RGN_OR, {5, 5}, {25, 5}, COMPLEXREGION},
        {RGN_XOR, {5, 5}, {15, 15}, COMPLEXREGION}, {RGN_DIFF, {5, 5}, {15, 15}, COMPLEXREGION},
        {RGN_COPY, {5, 5}, {25, 25}, SIMPLEREGION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        HRGN a = CreateRectRgn(0, 0, 20, 20);
        HRGN b = CreateRectRgn(10, 10, 30, 30);
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind);
        EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y));
        EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y));
        EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), SIMPLEREGION) << "the destination may be a source";
        EXPECT_EQ(OffsetRgn(a, 100, 0), SIMPLEREGION);
        EXPECT_TRUE(PtInRegion(a, 115, 15));
        for (HRGN h : {a, b, out})
            DeleteObject(h);
    }
    HRGN a = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(a, a, reinterpret_cast<HRGN>(0x4321), RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(a, a, a, 9), ERROR);
    DeleteObject(a);
}
