/*
 * Checks which points regions hold, which kind the region calls report, and how a region turns
 * into a list of rectangles and back. Regions are built, combined and then probed with PtInRegion,
 * GetRgnBox or EqualRgn, without any drawing. CombineRgn writes into a region that already exists,
 * which is why empty ones are created as destinations first.
 */
#include "base/FailureSwitches.h"
#include "winapi/gdi32.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <vector>

using namespace winapi;

TEST(Regions, RectanglesAndEllipsesHoldTheirPixels)
{
    HRGN box = CreateRectRgn(30, 20, 10, 0); // corners put in order
    RECT r{};
    EXPECT_EQ(GetRgnBox(box, &r), SIMPLEREGION);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 20);
    // The left and top edges belong to the region, unlike the right and bottom ones.
    EXPECT_TRUE(PtInRegion(box, 10, 0));
    EXPECT_FALSE(PtInRegion(box, 30, 5)) << "right edge exclusive";

    HRGN round = CreateEllipticRgn(0, 0, 100, 50);
    EXPECT_EQ(GetRgnBox(round, &r), COMPLEXREGION);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_TRUE(PtInRegion(round, 50, 25));
    // The ellipse touches its box only near the middle of each side: row 25 reaches column 0,
    // while points close to the corners stay outside.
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
    // Both squares are 20 wide, a from 0 and b from 10, so (15, 15) lies in both, (5, 5) only in
    // a, (25, 25) only in b and (25, 5) in neither. AND leaves the one square from 10 to 20; OR,
    // XOR and DIFF leave shapes that no single rectangle can describe.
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
        // After the AND, a is the square from 10 to 20, so the shift by 100 carries (15, 15) to
        // (115, 15).
        EXPECT_EQ(OffsetRgn(a, 100, 0), SIMPLEREGION);
        EXPECT_TRUE(PtInRegion(a, 115, 15));
        for (HRGN h : {a, b, out})
            DeleteObject(h);
    }
    HRGN a = CreateRectRgn(0, 0, 1, 1);
    // The first call has a source handle that was not created here, the second a mode outside
    // RGN_AND to RGN_COPY. Both must report ERROR.
    EXPECT_EQ(CombineRgn(a, a, reinterpret_cast<HRGN>(0x4321), RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(a, a, a, 9), ERROR);
    DeleteObject(a);
}

TEST(Regions, CombineKindsDataAndExtCreateRegion)
{
    struct Case {
        RECT a;
        RECT b;
        int mode;
        int kind;
    };
    // The kind follows from the result and not from the mode. OR of 0 to 10 and 5 to 15 at equal
    // height is one rectangle from 0 to 15, while a gap between the two keeps them apart.
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 0, 30, 10}, RGN_OR, COMPLEXREGION},
        {{0, 0, 10, 10}, {20, 0, 30, 10}, RGN_AND, NULLREGION},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, RGN_DIFF, NULLREGION},
        {{0, 0, 10, 10}, {5, 0, 15, 10}, RGN_OR, SIMPLEREGION},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, RGN_XOR, COMPLEXREGION},
    };
    // One destination serves all cases, so each CombineRgn has to replace what the case before
    // left in it.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (const Case& c : cases) {
        HRGN a = CreateRectRgnIndirect(&c.a);
        HRGN b = CreateRectRgnIndirect(&c.b);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << "mode " << c.mode;
        DeleteObject(a);
        DeleteObject(b);
    }

    // An L shape: two bands, each left to right.
    HRGN l = CreateRectRgn(0, 0, 10, 20);
    HRGN foot = CreateRectRgn(0, 10, 30, 20);
    CombineRgn(l, l, foot, RGN_OR);
    // A null buffer asks for the size: a 32-byte header and two rectangles of 16 bytes make 64. In
    // rows 10 to 20 the upright and the foot overlap and merge into one rectangle, so two are
    // enough.
    const DWORD size = GetRegionData(l, 0, nullptr);
    ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(l, size, data), size);
    EXPECT_EQ(sizeof(RGNDATAHEADER), 32u);
    EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
    ASSERT_EQ(data->rdh.nCount, 2u);
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[0].right, 10);
    EXPECT_EQ(rects[1].top, 10);
    EXPECT_EQ(rects[1].right, 30);

    // 5,000 scattered rectangles: ExtCreateRegion equals their union.
    const int n = 5000;
    std::vector<char> many(sizeof(RGNDATAHEADER) + n * sizeof(RECT));
    auto* manyData = reinterpret_cast<RGNDATA*>(many.data());
    // The region size and the bounding box are left at zero, so the result has to come from the
    // count and the rectangles alone.
    manyData->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, n, 0, RECT{}};
    auto* manyRects = reinterpret_cast<RECT*>(manyData->Buffer);
    HRGN united = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < n; ++i) {
        // Plain arithmetic instead of random numbers gives the same rectangles on each run: x up
        // to 996, y up to 612, widths 3 to 9 and heights 2 to 6.
        const LONG x = (i * 37) % 997;
        const LONG y = (i * 91) % 613;
        manyRects[i] = RECT{x, y, x + 3 + i % 7, y + 2 + i % 5};
        HRGN r = CreateRectRgnIndirect(&manyRects[i]);
        CombineRgn(united, united, r, RGN_OR);
        DeleteObject(r);
    }
    HRGN made = ExtCreateRegion(nullptr, static_cast<DWORD>(many.size()), manyData);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(EqualRgn(made, united));

    SetLastError(0);
    // The size is one rectangle short of the 5,000 that the header still announces.
    EXPECT_EQ(ExtCreateRegion(nullptr, static_cast<DWORD>(many.size()) - sizeof(RECT), manyData), nullptr)
        << "a count beyond the buffer";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    winapi::detail::setRequestedFailure("ExtCreateRegion", {}, ERROR_INVALID_PARAMETER);
    // These arguments succeeded above, so only the requested failure can explain the null.
    EXPECT_EQ(ExtCreateRegion(nullptr, static_cast<DWORD>(many.size()), manyData), nullptr);
    winapi::detail::clearRequestedFailures();
    for (HRGN r : {out, l, foot, united, made})
        DeleteObject(r);
}
