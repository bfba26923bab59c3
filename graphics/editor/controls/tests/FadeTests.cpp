// The cross-fade and the fast fade, byte by byte.

#include "graphics/components/FadeTransitionController.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <memory>
#include <vector>

using namespace graphics::components;

namespace {

// A row of pixels of one grey level; with alpha values when given.
wxBitmap* row(std::vector<unsigned char> grey, std::vector<unsigned char> alpha = {})
{
    wxImage image(int(grey.size()), 1);
    for (int x = 0; x < int(grey.size()); ++x) {
        image.SetRGB(x, 0, grey[std::size_t(x)], grey[std::size_t(x)], grey[std::size_t(x)]);
    }
    if (!alpha.empty()) {
        // SetAlpha needs the alpha channel to exist first.
        image.InitAlpha();
        for (int x = 0; x < int(alpha.size()); ++x) {
            image.SetAlpha(x, 0, alpha[std::size_t(x)]);
        }
    }
    // Depth 32 keeps the alpha channel, 24 makes a bitmap without one. The bitmap comes from new
    // and goes straight to start; the tests keep no pointer to delete it with.
    return new wxBitmap(image, alpha.empty() ? 24 : 32);
}

} // namespace

TEST(FadeTransition, CrossFadeBlendsEveryByteInTenSteps)
{
    auto fade = orvo::createObject<CFadeTransitionController>();
    EXPECT_FALSE(fade->isStarted());
    EXPECT_EQ(fade->getFrameInterval(), 5);
    fade->start(row({0, 100, 255}), row({200, 100, 0}));
    ASSERT_TRUE(fade->isStarted());
    fade->step();
    // Fetched once and read again after nine more steps, so the controller has to update the same
    // image in place.
    const wxImage* out = fade->getOutput();
    ASSERT_NE(out, nullptr);
    // A tenth of the way from 0 to 200 is 20, and equal values stay at 100. From 255 to 0 the
    // blend is 229.5, which is cut to 229 and not rounded up.
    EXPECT_EQ(out->GetRed(0, 0), 20);
    EXPECT_EQ(out->GetGreen(1, 0), 100);
    EXPECT_EQ(out->GetBlue(2, 0), 229);
    EXPECT_FALSE(fade->isFinished());
    for (int i = 0; i < 9; ++i) {
        fade->step();
    }
    EXPECT_TRUE(fade->isFinished());
    EXPECT_EQ(out->GetRed(0, 0), 200);
    EXPECT_EQ(out->GetRed(2, 0), 0);
    fade->step();
    EXPECT_EQ(fade->getProgress(), 100) << "no step past the end";

    // The first painted state is the 10 % blend.
    auto painted = orvo::createObject<CFadeTransitionController>();
    painted->start(row({0, 0}), row({200, 200}));
    painted->step();
    wxBitmap target(2, 1, 24);
    {
        // The inner scope ends the memory DC, and with it the selection of the bitmap, before the
        // bitmap is converted.
        wxMemoryDC dc(target);
        painted->draw(dc);
    }
    EXPECT_NEAR(target.ConvertToImage().GetRed(1, 0), 20, 1);
}

TEST(FadeTransition, CrossFadeBlendsAlphaOnlyWhenBothPicturesHaveIt)
{
    auto both = orvo::createObject<CFadeTransitionController>();
    // Both greys are 255, so just the alpha can change: a tenth of the way from 0 to 200 is 20.
    both->start(row({255}, {0}), row({255}, {200}));
    both->step();
    ASSERT_TRUE(both->getOutput()->HasAlpha());
    EXPECT_EQ(both->getOutput()->GetAlpha(0, 0), 20);

    auto oldOnly = orvo::createObject<CFadeTransitionController>();
    oldOnly->start(row({255}, {77}), row({255}));
    for (int i = 0; i < 10; ++i) {
        oldOnly->step();
    }
    // After all ten steps the output still has the old picture's alpha, because the new one has
    // none to blend with.
    EXPECT_EQ(oldOnly->getOutput()->GetAlpha(0, 0), 77) << "alpha untouched";

    auto none = orvo::createObject<CFadeTransitionController>();
    none->start(row({10}), row({110}));
    none->step();
    EXPECT_FALSE(none->getOutput()->HasAlpha());
    EXPECT_EQ(none->getOutput()->GetRed(0, 0), 20);
}

TEST(FadeTransition, FastFadeRaisesTheNewPicturesAlphaToJustBelowTheMaximum)
{
    auto fade = makeFastFadeTransition();
    EXPECT_EQ(fade->getFrameInterval(), 5);
    fade->start(row({0, 0}), row({255, 255})); // without alpha: one is added
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        fade->step();
        seen.push_back(fade->getImage()->GetAlpha(1, 0));
    }
    // Each value is a tenth more of 255 with the fraction cut: 25.5 gives 25, 76.5 gives 76. The
    // last step ends at 254 instead of 255.
    EXPECT_EQ(seen, (std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229, 254}));
    EXPECT_TRUE(fade->isFinished());
    fade->step();
    EXPECT_EQ(fade->getProgress(), 100);
    EXPECT_EQ(fade->getImage()->GetAlpha(0, 0), 254);
}

// The second constructor argument is the highest alpha, here 200, so an opaque pixel gains 20 a
// step.
TEST(FadeTransition, FastFadeWithAThresholdKeepsTransparentPixelsTransparent)
{
    // Thresholds below and above the first step's 25.
    for (int threshold : {10, 100}) {
        SCOPED_TRACE(threshold);
        auto fade = orvo::createObject<CFastFadeTransitionController>(threshold, 200);
        fade->start(row({0, 0, 0}), row({255, 255, 255}, {0, 255, static_cast<unsigned char>(threshold)}));
        std::vector<int> opaque;
        for (int i = 0; i < 10; ++i) {
            fade->step();
            opaque.push_back(fade->getImage()->GetAlpha(1, 0));
            EXPECT_EQ(fade->getImage()->GetAlpha(0, 0), 0);
            EXPECT_EQ(fade->getImage()->GetAlpha(2, 0), threshold) << "at the threshold: left alone";
        }
        EXPECT_EQ(opaque, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
    }
}
