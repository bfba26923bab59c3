/*
 * Exercises the status dialog and status frame on real windows, reading results back through their
 * exposed controls and abort signal. The dialog tests cover the disabling of other windows while
 * it is shown, an abort that stays set, and construction without abort or gauge. Button presses
 * are synthesised events, so no mouse input is involved.
 */
#include "common/dialog/wx/StatusDialog.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

using common::dialog::wx::CStatusDialog;
using common::dialog::wx::CStatusFrame;

// Hands the event straight to the button's handlers before returning. This bypasses the enabled
// and shown state, so even a disabled or hidden button receives it.
void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

TEST(StatusDialog, DisablesTheOtherWindowsOnceWhileShown)
{
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    other->Show();
    auto* dialog = new CStatusDialog(other, true, true);
    dialog->setStatusText("Reading the creation dates of 12 pictures, a text long enough to need room");
    dialog->setRange(12);
    dialog->setValue(5);
    dialog->Show();
    EXPECT_FALSE(other->IsEnabled());
    dialog->Show();
    EXPECT_FALSE(other->IsEnabled());
    testsupport::saveScreenshot(dialog, EDITOR_SCREENSHOTS, "status_dialog.png");
    // One disabler: one hide makes the others usable again.
    dialog->Hide();
    EXPECT_TRUE(other->IsEnabled());
    dialog->Hide();
    EXPECT_TRUE(other->IsEnabled());

    const auto& controls = dialog->getControls();
    EXPECT_EQ(controls.gauge->GetRange(), 12);
    EXPECT_EQ(controls.gauge->GetValue(), 5);
    // The label is not wrapped.
    EXPECT_EQ(controls.statusLabel->GetLabel().Find('\n'), wxNOT_FOUND);
    EXPECT_FALSE(controls.statusBitmap->IsShown());

    // Destroying a shown dialog enables the others first.
    dialog->Show();
    EXPECT_FALSE(other->IsEnabled());
    // A plain delete runs the destructor at once, so the next check sees its effect; Destroy could
    // put the deletion off until idle time.
    delete dialog;
    EXPECT_TRUE(other->IsEnabled());
    other->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(StatusDialog, AbortSetsTheSignalForGood)
{
    CStatusDialog dialog(nullptr, true, true);
    // Holding a reference here lets the last signal check compare pointers: the dialog must keep
    // handing out the same object after an abort.
    const orvo::P<orvo::ISignal> signal = dialog.getAbortSignal();
    ASSERT_TRUE(signal);
    EXPECT_FALSE(signal->isSet());
    EXPECT_TRUE(dialog.getControls().abortButton->IsEnabled());
    click(dialog.getControls().abortButton);
    EXPECT_TRUE(signal->isSet());
    // A second press must leave the signal set, not toggle it back.
    click(dialog.getControls().abortButton);
    EXPECT_TRUE(signal->isSet());
    EXPECT_EQ(dialog.getAbortSignal().get(), signal.get());

    dialog.setRange(0);
    EXPECT_EQ(dialog.getControls().gauge->GetRange(), 0);
    EXPECT_EQ(dialog.getControls().gauge->GetValue(), 0);
    EXPECT_TRUE(dialog.getControls().gauge->IsShown());
}

TEST(StatusDialog, WithoutAbortOrGauge)
{
    CStatusDialog dialog(nullptr, false, false);
    EXPECT_FALSE(dialog.getAbortSignal());
    EXPECT_FALSE(dialog.getControls().abortButton->IsShown());
    EXPECT_FALSE(dialog.getControls().abortButton->IsEnabled());
    EXPECT_FALSE(dialog.getControls().gauge->IsShown());
    // Passes if it simply returns: the press reaches the dialog although there is no signal to
    // set.
    click(dialog.getControls().abortButton);
}

TEST(StatusFrame, ProgressBitmapAndAbort)
{
    auto* frame = new CStatusFrame(nullptr, true, true);
    frame->setStatusText("Downloading the picture");
    frame->setRangeAndShow(100);
    frame->setValue(40);
    frame->setStatusBitmap(wxBitmap(16, 16));
    frame->Show();
    EXPECT_TRUE(frame->getControls().statusBitmap->IsShown());
    EXPECT_EQ(frame->getControls().gauge->GetValue(), 40);
    testsupport::saveScreenshot(frame, EDITOR_SCREENSHOTS, "status_frame.png");
    click(frame->getControls().abortButton);
    EXPECT_TRUE(frame->getAbortSignal()->isSet());
    // Destroy only queues a top-level window for deletion, so the toolkit needs time afterwards.
    frame->Destroy();
    testsupport::letToolkitWork(2);
}

} // namespace
