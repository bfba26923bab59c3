// The transition base owns the two pictures it is started with.

#include "graphics/TransitionController.h"
#include "orvo/SmartPointers.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dc.h>

namespace {

// Shared by the tests here, so each resets it first.
int deleted = 0;

class CountedBitmap : public wxBitmap {
public:
    // Runs even when the picture is deleted through a wxBitmap pointer, because the base
    // destructor is virtual.
    ~CountedBitmap() override { ++deleted; }
};

class Steps : public graphics::CTransitionController {
public:
    void step() override { ++steps; }
    void draw(wxDC&) override {}
    bool isFinished() const override { return steps >= 3; }
    int getFrameInterval() const override { return 5; }

    // Compares addresses, not pixels: the controller must keep the very objects it was given.
    bool holds(const wxBitmap* from, const wxBitmap* to) const { return getFrom() == from && getTo() == to; }
    int steps = 0;
};

TEST(TransitionController, DestroyedWithoutStartDeletesNothing)
{
    deleted = 0;
    {
        auto controller = orvo::createObject<Steps>();
        EXPECT_FALSE(controller->isStarted());
    }
    // Read after the block, once the controller has been destroyed.
    EXPECT_EQ(deleted, 0);
}

TEST(TransitionController, StartTakesBothPictures)
{
    deleted = 0;
    {
        auto controller = orvo::createObject<Steps>();
        auto* from = new CountedBitmap;
        auto* to = new CountedBitmap;
        controller->start(from, to);
        EXPECT_TRUE(controller->isStarted());
        EXPECT_TRUE(controller->holds(from, to));
        while (!controller->isFinished()) {
            controller->step();
        }
        // Reaching the end of the transition frees nothing; the pictures go with a new start or
        // with the controller.
        EXPECT_EQ(deleted, 0);
        // A second start replaces and deletes the first pair.
        controller->start(new CountedBitmap, nullptr);
        EXPECT_EQ(deleted, 2);
    }
    // The first pair plus the replacement make three; the null second picture adds nothing.
    EXPECT_EQ(deleted, 3);
}

} // namespace
