/*
 * Pins down the numeric and text helpers of the application: fitting sizes, slideshow timing,
 * times around cuts, Ken Burns parameters, preview shapes and stored paths. Expected values are
 * written out as numbers, and conversions that have a counterpart are also run there and back. The
 * tests share no state; within a test, output variables are often reused from one call to the
 * next.
 */
#include "halv/AppHelpers.h"

#include "halv/Error.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cmath>
#include <limits>

namespace {

// A 3:2 shape in a 100 x 100 box expects height 67, so 66.67 is rounded and not cut off. A shape
// with a zero side expects 0 x 0 instead of a division by zero.
TEST(AppHelpers, FitSizeKeepsTheShapesAspect)
{
    struct Case {
        wxSize box, shape, expected;
    } cases[] = {
        {{320, 240}, {1920, 1080}, {320, 180}}, {{320, 180}, {1024, 768}, {240, 180}},
        {{100, 100}, {3, 2}, {100, 67}},        {{100, 100}, {0, 10}, {0, 0}},
        {{100, 100}, {10, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the function writes both outputs, even for the empty shapes.
        int width = -1;
        int height = -1;
        halv::fitSizeKeepingAspect(c.box, c.shape, width, height);
        EXPECT_EQ(wxSize(width, height), c.expected) << c.shape.x << "x" << c.shape.y;
    }

    wxImage image(400, 300);
    // Here the height is the limit: 300 to 90 takes 400 to 120. The second call works on that 120
    // x 90 result, where the width is the limit.
    halv::rescaleImageToFit(image, wxSize(160, 90));
    EXPECT_EQ(image.GetSize(), wxSize(120, 90));
    halv::rescaleImageToFitHighQuality(image, wxSize(60, 60));
    EXPECT_EQ(image.GetSize(), wxSize(60, 45));
}

// Edges count as part of a rectangle: one that ends at 10 overlaps one that starts at 10, even at
// a mere corner, but not one that starts at 11.
TEST(AppHelpers, RectanglesThatTouchOverlap)
{
    EXPECT_TRUE(halv::rectanglesOverlap({0, 0, 10, 10}, {10, 0, 5, 5}));
    EXPECT_TRUE(halv::rectanglesOverlap({0, 0, 10, 10}, {10, 10, 5, 5}));
    EXPECT_TRUE(halv::rectanglesOverlap({0, 0, 10, 10}, {2, 2, 1, 1}));
    EXPECT_FALSE(halv::rectanglesOverlap({0, 0, 10, 10}, {11, 0, 5, 5}));
    EXPECT_FALSE(halv::rectanglesOverlap({0, 0, 10, 10}, {0, 11, 5, 5}));
    const int big = std::numeric_limits<int>::max();
    // The first rectangle's x plus width goes beyond the int range, which must not lead to a false
    // overlap.
    EXPECT_FALSE(halv::rectanglesOverlap({big - 1, 0, big, 1}, {0, 0, 1, 1}));
}

TEST(AppHelpers, DistributeSlideshowDuration)
{
    double picture = -1;
    double transition = -1;
    // Of 100 seconds, a fifth goes to transitions: 10 pictures get 80 / 10 = 8 each and 9
    // transitions 20 / 9 = 2.2222.
    halv::distributeSlideshowDuration(0.2, 10, 9, 100, true, picture, transition);
    EXPECT_DOUBLE_EQ(picture, 8);
    EXPECT_NEAR(transition, 2.2222, 1e-4);
    // An even share would be 0.08 seconds per picture, yet 1 is expected, a lower bound that lets
    // the show run past its 10 seconds. The transitions still share 2 seconds.
    halv::distributeSlideshowDuration(0.2, 100, 99, 10, true, picture, transition);
    EXPECT_DOUBLE_EQ(picture, 1);
    EXPECT_NEAR(transition, 2.0 / 99, 1e-12);
    // With the flag off, the pictures take the whole time and transitions get none.
    halv::distributeSlideshowDuration(0.2, 10, 9, 100, false, picture, transition);
    EXPECT_DOUBLE_EQ(picture, 10);
    EXPECT_EQ(transition, 0);
    // A single picture keeps all 40 seconds, and no pictures at all must not divide by zero. Four
    // pictures without transitions still give up the fifth: 40 / 4 x 0.8 = 8.
    halv::distributeSlideshowDuration(0.2, 1, 0, 40, true, picture, transition);
    EXPECT_DOUBLE_EQ(picture, 40);
    EXPECT_EQ(transition, 0);
    halv::distributeSlideshowDuration(0.2, 0, 0, 40, true, picture, transition);
    EXPECT_EQ(picture, 0);
    EXPECT_EQ(transition, 0);
    halv::distributeSlideshowDuration(0.2, 4, 0, 40, true, picture, transition);
    EXPECT_DOUBLE_EQ(picture, 8);
    EXPECT_EQ(transition, 0);

    // The tolerance for durations lies between 0.00009 and 0.0002; nearlyEqual takes its own as
    // the third argument.
    EXPECT_TRUE(halv::nearlyEqualDurations(1.0, 1.00009));
    EXPECT_FALSE(halv::nearlyEqualDurations(1.0, 1.0002));
    EXPECT_TRUE(halv::nearlyEqual(1.0, 1.4, 0.5));
}

// The cuts remove 2 to 3 and 5 to 7, so played time 4.5 is 2 seconds up to the first cut, 2
// between the cuts and 0.5 after the second: source time 7.5. Played time 4 falls on the second
// cut and maps to its start, 5, not its end.
TEST(AppHelpers, SourceTimeAroundCuts)
{
    const halv::CutRanges cuts = {{2, 3}, {5, 7}};
    EXPECT_DOUBLE_EQ(halv::sourceTimeAfterCuts(4, 0, cuts), 5);
    EXPECT_DOUBLE_EQ(halv::sourceTimeAfterCuts(4.5, 0, cuts), 7.5);
    EXPECT_DOUBLE_EQ(halv::sourceTimeAfterCuts(1, 0, cuts), 1);
    // The second argument is the source time where playing starts: from 1.5, half a second reaches
    // the cut at 2, and the other half runs from 3 to 3.5.
    EXPECT_DOUBLE_EQ(halv::sourceTimeAfterCuts(1, 1.5, cuts), 3.5);
    EXPECT_DOUBLE_EQ(halv::sourceTimeAfterCuts(3, 0, {}), 3);
    EXPECT_DOUBLE_EQ(halv::sourceTimeBeforeCuts(7.5, 0, cuts), 4.5);
    EXPECT_DOUBLE_EQ(halv::sourceTimeBeforeCuts(5, 0, cuts), 4);
    EXPECT_DOUBLE_EQ(halv::sourceTimeBeforeCuts(3.5, 1.5, cuts), 1);
}

TEST(AppHelpers, LinearStepsAndProjectVersions)
{
    // The old content must be replaced, not added to. The end value 1 is not among the steps, and
    // a count of 0 empties the vector.
    std::vector<double> steps = {42};
    halv::fillLinearSteps(0, 1, 4, steps);
    EXPECT_EQ(steps, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    halv::fillLinearSteps(0, 1, 0, steps);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(halv::isSupportedProjectVersion(2));
    EXPECT_FALSE(halv::isSupportedProjectVersion(3));
}

// Runs rectangles to pan, tilt and zoom and back, then parameters to rectangles and back, so that
// an error in either direction shows.
TEST(AppHelpers, KenBurnsConversionsAreInverses)
{
    graphics::CDoubleRect whole = halv::kenBurnsRectangleFromParams(800, 600, 0, 0, 0);
    EXPECT_EQ(whole, graphics::CDoubleRect(0, 0, 800, 600));
    // Zoom 0 is the whole picture and 0.55 shrinks it to nothing; half the width therefore means
    // 0.275, as expected below.
    EXPECT_NEAR(halv::kenBurnsRectangleFromParams(800, 600, 0, 0, 0.55).width, 0, 1e-12);

    // All of these have the 4:3 shape of the 800 x 600 picture, since a single zoom value has to
    // give back both width and height.
    const graphics::CDoubleRect rects[] = {{100, 50, 400, 300}, {0, 0, 800, 600}, {380, 260, 80, 60}};
    for (const auto& r : rects) {
        double pan = 0, tilt = 0, zoom = 0;
        halv::kenBurnsParamsFromRectangle(800, 600, r.x, r.y, r.width, r.height, pan, tilt, zoom);
        const graphics::CDoubleRect back = halv::kenBurnsRectangleFromParams(800, 600, pan, tilt, zoom);
        EXPECT_NEAR(back.x, r.x, 1e-9);
        EXPECT_NEAR(back.y, r.y, 1e-9);
        EXPECT_NEAR(back.width, r.width, 1e-9);
        EXPECT_NEAR(back.height, r.height, 1e-9);
    }
    // The pans differ in scale and the horizontal one in sign.
    double pan = 0, tilt = 0, zoom = 0;
    halv::kenBurnsParamsFromRectangle(800, 600, 200, 150, 400, 300, pan, tilt, zoom);
    EXPECT_DOUBLE_EQ(pan, 0);
    // The centre is at 600, 450, which is 200 right of and 150 below the middle. Pan is -200 / 400
    // = -0.5 and tilt 150 / 600 = 0.25.
    halv::kenBurnsParamsFromRectangle(800, 600, 400, 300, 400, 300, pan, tilt, zoom);
    EXPECT_DOUBLE_EQ(pan, -0.5);
    EXPECT_DOUBLE_EQ(tilt, 0.25);
    EXPECT_DOUBLE_EQ(zoom, 0.275);
    const double params[][3] = {{0.3, -0.1, 0.2}, {-0.5, 0.25, 0.275}};
    for (const auto& p : params) {
        const graphics::CDoubleRect r = halv::kenBurnsRectangleFromParams(800, 600, p[0], p[1], p[2]);
        halv::kenBurnsParamsFromRectangle(800, 600, r.x, r.y, r.width, r.height, pan, tilt, zoom);
        EXPECT_NEAR(pan, p[0], 1e-12);
        EXPECT_NEAR(tilt, p[1], 1e-12);
        EXPECT_NEAR(zoom, p[2], 1e-12);
    }
}

// The rectangle is 160 wide and its height follows from the aspect: 160 / (16 / 9) = 90.
TEST(AppHelpers, PreviewRectangleNeedsAPositiveAspect)
{
    EXPECT_EQ(halv::previewRectangleForAspect(16.0 / 9.0), graphics::CDoubleRect(0, 0, 160, 90));
    EXPECT_EQ(halv::previewRectangleForAspect(4.0 / 3.0), graphics::CDoubleRect(0, 0, 160, 120));
    // Beside zero, negative and non-finite values, 1e-320 is positive but so small that 160
    // divided by it overflows to infinity.
    for (const double aspect : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-320}) {
        try {
            halv::previewRectangleForAspect(aspect);
            // Reached only if the call did not throw.
            ADD_FAILURE() << "no error for " << aspect;
        } catch (const halv::CError& error) {
            EXPECT_EQ(error.getCode(), halv::CError::kInternalError);
        }
    }
}

TEST(AppHelpers, PathsAndStoredReferences)
{
    EXPECT_EQ(halv::toForwardSlashes("a\\b\\c.jpg"), "a/b/c.jpg");
    // An umlaut and a space, both of which have to survive the way through the file URI and back.
    const wxString path = wxString::FromUTF8("/home/u/Bilder/m\xC3\xA4r z.jpg");
    const wxString stored = halv::filePathToStoredText(path);
    EXPECT_TRUE(stored.StartsWith("file:///home/u/Bilder/")) << stored;
    EXPECT_EQ(stored.Find(' '), wxNOT_FOUND);
    EXPECT_EQ(halv::filePathFromStoredText(stored), path);
    // Relative paths stay plain, the media components read them as they
    // stand; only "%" and a ":" that would make a scheme are escaped.
    const char* const relative[][2] = {{"pics/a b.jpg", "pics/a b.jpg"},
                                       {"100%.jpg", "100%25.jpg"},
                                       {"c:d.jpg", "c%3Ad.jpg"},
                                       {"dir/c:d.jpg", "dir/c:d.jpg"},
                                       {"a b:c.jpg", "a b:c.jpg"}};
    for (const auto& [plain, storedForm] : relative) {
        EXPECT_EQ(halv::filePathToStoredText(plain), storedForm);
        EXPECT_EQ(halv::filePathFromStoredText(storedForm), plain);
    }
    // The length includes the colon. A scheme starts with a letter and holds no spaces, which is
    // why "a b:c.jpg" above needs no escape while "c:d.jpg" does.
    EXPECT_EQ(halv::uriSchemeLength("file:///a"), 5u);
    EXPECT_EQ(halv::uriSchemeLength("c+1.x-y:z"), 8u);
    EXPECT_EQ(halv::uriSchemeLength("1c:d"), 0u);
    EXPECT_EQ(halv::uriSchemeLength("a b:c"), 0u);

    // The number goes before the last extension only, or at the end when there is none.
    EXPECT_EQ(halv::makeNumberedCopyName(wxFileName("/tmp/x/halv.log")).GetFullPath(), "/tmp/x/halv.1.log");
    EXPECT_EQ(halv::makeNumberedCopyName(wxFileName("/tmp/x/notes")).GetFullPath(), "/tmp/x/notes.1");
    EXPECT_EQ(halv::makeNumberedCopyName(wxFileName("/tmp/x/a.b.txt")).GetFullPath(), "/tmp/x/a.b.1.txt");
}

} // namespace
