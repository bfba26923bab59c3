// The animated bitmap button: pictures, fading, mouse handling and layout.

#include "graphics/components/BitmapButton.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

namespace {

using graphics::components::CBitmapButton;

wxBitmap picture(const wxColour& colour, int size = 72, bool alpha = true)
{
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), colour.Red(), colour.Green(), colour.Blue());
    if (alpha) {
        image.InitAlpha();
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Neither opaque nor clear, so the tests can tell a kept alpha value from one that
                // was reset.
                image.SetAlpha(x, y, 200);
            }
        }
    }
    return wxBitmap(image);
}

struct Frame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "button", wxDefaultPosition, wxSize(300, 300));
    // A frame stretches a sole child; the panel keeps the sizes the tests set.
    wxPanel* panel = new wxPanel(frame);
    ~Frame()
    {
        // Destroy only schedules the deletion; the toolkit then gets time to carry it out.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
};

CBitmapButton* makeButton(wxWindow* parent, const wxString& label = "Play the produced video file")
{
    // The odd colour values show how halving rounds: 201, 101 and 51 become 100, 50 and 25 in the
    // disabled picture.
    auto* button = new CBitmapButton(parent, 6246, label, picture(wxColour(201, 101, 51)), picture(*wxGREEN),
                                     picture(*wxBLUE));
    button->SetSize(0, 0, 150, 150);
    return button;
}

struct Clicks {
    explicit Clicks(wxWindow* parent)
    {
        // Command events travel up from the button to its parent, where they are counted. The
        // handler keeps this pointer, so the object must stay in place while events can arrive.
        parent->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++count;
            extra = e.GetExtraLong();
            id = e.GetId();
        });
    }
    int count = 0;
    long extra = 0;
    int id = 0;
};

// Hands the event straight to the window's handlers, so its effects can be checked on the next
// line. No real pointer moves, and leftDown states whether the button is held during the event.
void mouse(wxWindow* window, wxEventType type, wxPoint at, bool leftDown = false)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_leftDown = leftDown;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

TEST(BitmapButton, DerivesADarkenedDisabledPictureAndTheWindowStyle)
{
    Frame f;
    CBitmapButton* button = makeButton(f.panel);
    const wxImage disabled = button->getDisabledBitmap().ConvertToImage();
    EXPECT_EQ(disabled.GetRed(5, 5), 100);
    EXPECT_EQ(disabled.GetGreen(5, 5), 50);
    EXPECT_EQ(disabled.GetBlue(5, 5), 25);
    // Darkening must leave the alpha value as it was.
    EXPECT_EQ(disabled.GetAlpha(5, 5), 200);
    EXPECT_EQ(button->GetWindowStyleFlag() & (wxCLIP_CHILDREN | wxBORDER_NONE),
              wxCLIP_CHILDREN | wxBORDER_NONE);
    EXPECT_EQ(button->GetName(), "CBitmapButton");
}

TEST(BitmapButton, FadesInElevenStepsEachWay)
{
    Frame f;
    CBitmapButton* button = makeButton(f.panel);
    // A separate animator that is stepped by hand, so the count does not depend on timing.
    CBitmapButton::CButtonAnimator animator(button);
    animator.setStep(0.1);
    int steps = 0;
    while (animator.advance()) {
        ++steps;
    }
    // In double arithmetic ten additions of 0.1 end just below 1.0, and ten subtractions from 1.0
    // end just above 0.0, so eleven steps are expected, not ten.
    EXPECT_EQ(steps, 11);
    // The exact comparison requires that the level ends on the limit itself and does not pass it.
    EXPECT_EQ(animator.getLevel(), 1.0);
    animator.setStep(-0.1);
    steps = 0;
    while (animator.advance()) {
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(animator.getLevel(), 0.0);

    // The faded hover picture takes the level as its highest alpha.
    EXPECT_EQ(button->fadedHover(0.5).ConvertToImage().GetAlpha(3, 3), 127);
    EXPECT_EQ(button->fadedHover(1.0).ConvertToImage().GetAlpha(3, 3), 200);
}

TEST(BitmapButton, TheRunningAnimatorFollowsTheMouse)
{
    Frame f;
    CBitmapButton* button = makeButton(f.panel);
    f.frame->Show();
    ASSERT_EQ(button->setAnimated(true), wxTHREAD_NO_ERROR);
    // Switching on what is already on has to succeed too.
    EXPECT_EQ(button->setAnimated(true), wxTHREAD_NO_ERROR);
    ASSERT_NE(button->getAnimator(), nullptr);
    mouse(button, wxEVT_ENTER_WINDOW, {10, 10});
    // The level changes while the toolkit works, so the test waits for the end value, for at most
    // 100 rounds.
    for (int i = 0; i < 100 && button->getAnimator()->getLevel() < 1.0; ++i) {
        testsupport::letToolkitWork(1);
    }
    EXPECT_EQ(button->getAnimator()->getLevel(), 1.0);
    mouse(button, wxEVT_LEAVE_WINDOW, {200, 200});
    for (int i = 0; i < 100 && button->getAnimator()->getLevel() > 0.0; ++i) {
        testsupport::letToolkitWork(1);
    }
    EXPECT_EQ(button->getAnimator()->getLevel(), 0.0);
    EXPECT_EQ(button->setAnimated(false), wxTHREAD_NO_ERROR);
    // Switching off also removes the animator, so getAnimator must not be used after this without
    // a check.
    EXPECT_EQ(button->getAnimator(), nullptr);
    // Destroyed with a running animator: the window joins it.
    button->setAnimated(true);
}

TEST(BitmapButton, ClicksFollowTheLeftButtonRelease)
{
    Frame f;
    CBitmapButton* button = makeButton(f.panel);
    Clicks clicks(f.panel);
    f.frame->Show();

    // Pressed, left with the button held, released outside: no click.
    mouse(button, wxEVT_LEFT_DOWN, {10, 10}, true);
    EXPECT_EQ(button->getPressCount(), 1);
    // Leaving with the button held takes the press back, and coming back with it still held
    // restores it.
    mouse(button, wxEVT_LEAVE_WINDOW, {200, 10}, true);
    EXPECT_EQ(button->getPressCount(), 0);
    EXPECT_FALSE(button->isHover());
    mouse(button, wxEVT_ENTER_WINDOW, {10, 10}, true);
    EXPECT_EQ(button->getPressCount(), 1);
    mouse(button, wxEVT_LEAVE_WINDOW, {200, 10}, true);
    // The position lies outside the 150 pixel wide button, and the press had already been taken
    // back by the leave event.
    mouse(button, wxEVT_LEFT_UP, {200, 10});
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(button->getPressCount(), 0);

    // A release over the button clicks, even without a press.
    mouse(button, wxEVT_LEFT_UP, {20, 20});
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.id, 6246);
    // The extra value carries the type of the mouse event that caused the click.
    EXPECT_EQ(clicks.extra, long(wxEVT_LEFT_UP));

    // A double click gives two clicks.
    mouse(button, wxEVT_LEFT_DOWN, {20, 20}, true);
    mouse(button, wxEVT_LEFT_UP, {20, 20});
    mouse(button, wxEVT_LEFT_DCLICK, {20, 20}, true);
    mouse(button, wxEVT_LEFT_UP, {20, 20});
    // One click from before plus two releases. The double-click event itself adds none, since only
    // releases count.
    EXPECT_EQ(clicks.count, 3);

    // Disabled, it still reacts to the mouse.
    button->Enable(false);
    mouse(button, wxEVT_LEFT_UP, {20, 20});
    // One more than before, although the button is disabled.
    EXPECT_EQ(clicks.count, 4);
}

TEST(BitmapButton, WrapsTheLabelAndCentresPictureAndLines)
{
    Frame f;
    CBitmapButton* button = makeButton(f.panel);
    button->SetSize(0, 0, 120, 150);
    // 112 is the width of 120 less 8, as 142 is 150 less 8 further down. The label is too long for
    // one such line and has to be broken.
    const wxString wrapped = button->wrapLabel(112);
    EXPECT_NE(wrapped.Find('\n'), wxNOT_FOUND);
    wxClientDC dc(button);
    dc.SetFont(button->GetFont());
    for (const wxString& line : wxSplit(wrapped, '\n')) {
        // Measured with the button's own font, because another one would give other widths.
        EXPECT_LE(dc.GetTextExtent(line).x, 112) << line;
    }
    const wxSize best = button->GetBestSize();
    // The 72 pixel picture and 4 more are the least width; the height must exceed the picture's by
    // more than 2, as the text needs room too.
    EXPECT_GE(best.x, 76);
    EXPECT_GT(best.y, 72 + 2);

    // A centred picture sits above the text in the middle of the button.
    button->SetSize(0, 0, 150, 150);
    button->setCenterPicture(true);
    f.frame->Show();
    testsupport::saveScreenshot(button, EDITOR_SCREENSHOTS, "editor_bitmap_button.png");
    button->Refresh();
    // Forces the repaint before the pixels are copied from the window.
    button->Update();
    testsupport::letToolkitWork(5);
    wxBitmap shot(150, 150);
    {
        wxClientDC screen(button);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, 150, 150, &screen, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    // Column 75 of the picture: orange blended with the background.
    const int textHeight = dc.GetMultiLineTextExtent(button->wrapLabel(142)).y;
    // Picture and text are centred as one block. With a text height of 32, top is (150 - 32 - 72)
    // / 2 = 23.
    const int top = (150 - textHeight - 72) / 2;
    // Row top + 36 is the middle of the picture, where orange has more red than blue even after
    // blending. Row top - 2 lies just above the picture and must differ, which shows that the
    // picture starts where it was calculated.
    EXPECT_GT(image.GetRed(75, top + 36), image.GetBlue(75, top + 36));
    EXPECT_NE(image.GetRed(75, top - 2), image.GetRed(75, top + 36));
}

} // namespace
