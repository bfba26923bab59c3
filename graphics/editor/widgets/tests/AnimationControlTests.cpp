// The animation control: playing, replacing, frames and the drawing area.

#include "graphics/components/AnimationControl.h"

#include "graphics/animation/Animation.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

namespace {

using graphics::animation::CAnimation;
using graphics::components::CAnimationControl;

std::unique_ptr<wxBitmap> solid(const wxColour& colour)
{
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), colour.Red(), colour.Green(), colour.Blue());
    return std::make_unique<wxBitmap>(image);
}

orvo::P<CAnimation> frames(int count, int delay)
{
    auto animation = orvo::createObject<CAnimation>(delay);
    for (int i = 0; i < count; ++i) {
        // Each frame gets its own shade of red: 0, 40, 80 and so on, which stays within 255 for up
        // to seven frames.
        animation->addFrame(solid(wxColour(i * 40, 0, 0)), false);
    }
    return animation;
}

struct Frame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "animation", wxDefaultPosition, wxSize(400, 200));
    // A frame stretches a sole child; the panel keeps the sizes the tests set.
    wxPanel* panel = new wxPanel(frame);
    ~Frame()
    {
        // Destroy only schedules the deletion of a top-level window, so the toolkit gets some
        // turns to carry it out before the next test.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
};

// Goes through three states: no animation at all, an animation without frames, and one with three.
// Only the last may start.
TEST(AnimationControl, StartNeedsFrames)
{
    Frame f;
    auto* control = new CAnimationControl(f.panel);
    control->start();
    EXPECT_FALSE(control->isPlaying());
    control->setAnimation(orvo::createObject<CAnimation>(100));
    control->start();
    EXPECT_FALSE(control->isPlaying());
    control->setAnimation(frames(3, 100));
    control->start();
    EXPECT_TRUE(control->isPlaying());
}

TEST(AnimationControl, ReplacingKeepsThePlayState)
{
    Frame f;
    auto* control = new CAnimationControl(f.panel);
    auto first = frames(3, 100);
    control->setAnimation(first);
    control->start();
    // Moves the first animation off its starting frame, so that the replacement happens in the
    // middle of a run.
    first->nextFrame();

    auto second = frames(3, 40);
    // Put on its second frame beforehand; index 0 further down then proves that the control
    // rewinds what it is given.
    second->nextFrame();
    control->setAnimation(second);
    EXPECT_TRUE(control->isPlaying());
    // The replaced animation has to be stopped as well, or two would be running at once.
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(second->getCurrentIndex(), 0);
    EXPECT_EQ(control->getAnimation().get(), second.get());

    // A stopped control only shows the new one's first frame.
    auto* stopped = new CAnimationControl(f.panel);
    auto third = frames(2, 100);
    third->nextFrame();
    stopped->setAnimation(third);
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_EQ(third->getCurrentIndex(), 0);
}

TEST(AnimationControl, AnAnimationThatDoesNotRepeatStaysOnItsLastFrame)
{
    Frame f;
    auto* control = new CAnimationControl(f.panel);
    control->setRepeat(false);
    // A short delay keeps the test quick; the last of the three frames has index 2.
    auto animation = frames(3, 10);
    control->setAnimation(animation);
    control->start();
    f.frame->Show();
    // Waits for the last frame but gives up after 30 rounds, so a stalled animation fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 30 && animation->getCurrentIndex() < 2; ++i) {
        testsupport::letToolkitWork(2);
    }
    // Extra time in which a repeating animation would have gone back to its first frame.
    testsupport::letToolkitWork(10);
    EXPECT_EQ(animation->getCurrentIndex(), 2);
    // Resting on the last frame still counts as playing.
    EXPECT_TRUE(control->isPlaying());
}

TEST(AnimationControl, SetFramesPlaysThePicturesInPlaceOfTheAnimation)
{
    Frame f;
    auto* control = new CAnimationControl(f.panel);
    control->SetSize(0, 0, 300, 60);
    control->setPreferredSize(wxSize(200, 40));
    // The preferred size is centred in the 300x60 control: (300 - 200) / 2 = 50 and (60 - 40) / 2
    // = 10.
    EXPECT_EQ(control->getDrawingRect(), wxRect(50, 10, 200, 40));
    control->setPreferredSize(wxSize(200, 0));
    // With one side at 0 the preferred size is ignored and the whole control is the drawing area,
    // which also holds for the painting below.
    EXPECT_EQ(control->getDrawingRect(), wxRect(0, 0, 300, 60));

    control->setAnimation(frames(2, 100));
    control->start();
    std::vector<std::unique_ptr<wxBitmap>> pictures;
    pictures.push_back(solid(*wxGREEN));
    control->setFrames(std::move(pictures), 1000, true);
    // The control wraps the pictures in an animation of its own, and the cast reaches the frame
    // counts and the delay.
    auto* animation = dynamic_cast<CAnimation*>(control->getAnimation().get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getFrameCount(), 1u);
    EXPECT_EQ(animation->getKeyFrameCount(), 1u);
    EXPECT_EQ(animation->getDelay(), 1000);
    // The control was playing before the exchange and has to go on doing so.
    EXPECT_TRUE(control->isPlaying());

    f.frame->Show();
    control->Refresh();
    // Update forces the pending repaint now, since the pixels are read from the window itself.
    control->Update();
    testsupport::letToolkitWork(5);
    wxClientDC screen(control);
    wxBitmap shot(300, 60);
    {
        // The scope ends the memory DC, which releases the bitmap before it is converted.
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, 300, 60, &screen, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    // The middle of the control. The earlier frames have no green at all, so 255 can only come
    // from the new picture.
    EXPECT_EQ(image.GetGreen(150, 30), 255);
    EXPECT_EQ(image.GetRed(150, 30), 0);
}

} // namespace
