/*
 * Checks the splash window from construction to Destroy(). One test makes sure that showSplash
 * blocks for at least the wait constant and leaves the window shown and fully opaque. The other
 * covers the badge bitmap and a picture with no pixels. Both make the frames with new and end them
 * with Destroy().
 */
#include "common/dialog/wx/SplashFrame.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include <chrono>

namespace {

using common::dialog::wx::CSplashFrame;

TEST(SplashFrame, WaitsTwoSecondsAndShowsThePicture)
{
    const wxBitmap picture(VELMORA_DATA_DIR "/skins/default/splash.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    auto* splash = new CSplashFrame(&picture, nullptr);
    EXPECT_EQ(splash->GetClientSize(), picture.GetSize());
    const auto start = std::chrono::steady_clock::now();
    splash->showSplash(false, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CSplashFrame::kWaitMillis));
    EXPECT_TRUE(splash->IsShown());
    // Faded in, or opaque from the start without a compositor.
    EXPECT_EQ(splash->getOpacity(), 255);
    EXPECT_FALSE(splash->hasBadgeBitmap());
    testsupport::saveScreenshot(splash, SHELL_DIALOGS_SCREENSHOTS, "splash.png");
    // Destroy() only queues a top-level window for deletion, so the event loop has to run before
    // the test ends for the frame to be gone.
    splash->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(SplashFrame, BadgeAndEmptyPicture)
{
    const wxBitmap picture(VELMORA_DATA_DIR "/skins/default/splash.png", wxBITMAP_TYPE_PNG);
    auto* splash = new CSplashFrame(&picture, nullptr);
    splash->showSplash(true, 20);
    splash->Refresh();
    splash->Update();
    testsupport::letToolkitWork();
    EXPECT_TRUE(splash->hasBadgeBitmap());
    testsupport::saveScreenshot(splash, SHELL_DIALOGS_SCREENSHOTS, "splash_badge.png");
    splash->Destroy();

    const wxBitmap empty;
    auto* blank = new CSplashFrame(&empty, nullptr);
    // GTK makes windows at least 1 x 1.
    EXPECT_LE(blank->GetClientSize().GetWidth(), 1);
    EXPECT_LE(blank->GetClientSize().GetHeight(), 1);
    blank->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
