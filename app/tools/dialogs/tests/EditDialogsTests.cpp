/*
 * Tests the dialogs for a graphic element's display times and for a title, plus the painter that
 * forwards paint calls to a listener. The dialogs are real windows: click and scroll hand events
 * straight to their handlers, label reads back the visible text, and whileModal runs such steps
 * inside a modal loop that would otherwise block the test. Results are checked after the loop has
 * returned.
 */
#include "graphics/GraphicContainer.h"
#include "halv/EditGraphicElementDialog.h"
#include "halv/EditorPainter.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

namespace {

// Calls the handlers directly, so their effects are visible when it returns. The fatal assertion
// leaves only this helper, not the test that called it.
void click(wxWindow* dialog, const char* name)
{
    wxWindow* button = dialog->FindWindow(name);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

wxString label(const wxWindow* dialog, const char* name)
{
    auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(name));
    // A control that is not found gives a text naming it, so the comparison fails with a readable
    // message instead of a null access.
    return text ? text->GetLabel() : wxString("<missing " + wxString(name) + ">");
}

// A scroll event of the type on the slider, as a user's move sends it.
void scroll(wxSlider* slider, int value, wxEventType type = wxEVT_SCROLL_THUMBTRACK)
{
    // Setting the value from code sends no event, so the matching one is sent by hand below. The
    // value goes in first for handlers that read the slider rather than the event.
    slider->SetValue(value);
    wxScrollEvent event(type, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// Runs `inside` from the dialog's modal loop; `end` then ends it when it is
// still running.
template <class Run>
auto whileModal(wxDialog* dialog, std::function<void()> inside, std::function<void()> end, Run run)
{
    // Queued before run() opens the dialog, so it executes once the modal loop handles pending
    // events. The functions are copied into the queued call; what they refer to in the test stays
    // alive because run() blocks until the dialog ends.
    wxTheApp->CallAfter([=] {
        inside();
        testsupport::letToolkitWork(2);
        // The inside steps may have closed the dialog themselves; ending it twice would be an
        // error.
        if (dialog->IsModal())
            end();
    });
    return run();
}

TEST(EditGraphicElementDialog, TimeTexts)
{
    // Below 60 the text is plain seconds. From 60 on it is minutes and two-digit seconds: 125 = 2
    // * 60 + 5 gives "2:05". There is no hours part, so 3600 gives "60:00".
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "0s"}, {59, "59s"}, {60, "1:00"}, {125, "2:05"}, {610, "10:10"}, {3600, "60:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(halv::CEditGraphicElementDialog::formatTime(c.seconds), c.text) << c.seconds;
}

TEST(EditGraphicElementDialog, LabelsFollowTheSlidersAndTheMaximum)
{
    auto* dialog = new halv::CEditGraphicElementDialog(nullptr);
    wxSlider* duration = dialog->getDurationSlider();
    wxSlider* fade = dialog->getFadeSlider();
    // The resource's ranges.
    EXPECT_EQ(duration->GetMin(), 1);
    EXPECT_EQ(duration->GetMax(), 300);
    EXPECT_EQ(fade->GetMin(), 0);
    EXPECT_EQ(fade->GetMax(), 10);
    EXPECT_EQ(label(dialog, "MinDurationLabel"), "1s");
    EXPECT_EQ(label(dialog, "MaxDurationLabel"), "5:00");
    EXPECT_EQ(label(dialog, "MinFadeInOutLabel"), "0s");
    EXPECT_EQ(label(dialog, "MaxFadeInOutLabel"), "10s");
    EXPECT_EQ(label(dialog, "FirstTextLabel"), "Subtitle element");
    EXPECT_EQ(label(dialog, "SecondTextLabel"),
              "In this dialog you can edit the display times of a subtitle element.");
    auto* icon = dynamic_cast<wxStaticBitmap*>(dialog->FindWindow("TopLeftIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(32, 32));

    // The fraction is cut off: 90.7 becomes a maximum of 90, shown as "1:30".
    dialog->setMaxDuration(90.7);
    EXPECT_EQ(duration->GetMax(), 90);
    EXPECT_EQ(label(dialog, "MaxDurationLabel"), "1:30");
    // Every event type must update the labels. The values alternate between 90 and 75, and 0 and
    // 3, so each scroll is a real change; a repeated value would not be handled again. A duration
    // at the maximum reads "Until end of video", and a fade of 0 reads "no fading".
    for (const wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_CHANGED}) {
        scroll(duration, 90, type);
        EXPECT_EQ(label(dialog, "CurDurationLabel"), "Until end of video");
        scroll(duration, 75, type);
        EXPECT_EQ(label(dialog, "CurDurationLabel"), "1:15");
        scroll(fade, 0, type);
        EXPECT_EQ(label(dialog, "CurFadeInOutLabel"), "no fading");
        scroll(fade, 3, type);
        EXPECT_EQ(label(dialog, "CurFadeInOutLabel"), "3s");
    }
    dialog->Destroy();
}

// One move arrives as a scroll event and the slider's own event: the labels
// are worked out once per value.
TEST(EditGraphicElementDialog, OneMoveUpdatesTheLabelOnce)
{
    auto* dialog = new halv::CEditGraphicElementDialog(nullptr);
    wxSlider* duration = dialog->getDurationSlider();
    auto* current = dynamic_cast<wxStaticText*>(dialog->FindWindow("CurDurationLabel"));
    ASSERT_NE(current, nullptr);
    scroll(duration, 75, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(current->GetLabel(), "1:15");
    // A text the dialog would not produce itself. If it survives the next two events with the
    // value 75, the label was not worked out again; the move to 76 must then replace it.
    current->SetLabel("marker");
    scroll(duration, 75, wxEVT_SCROLL_CHANGED);
    wxCommandEvent moved(wxEVT_SLIDER, duration->GetId());
    moved.SetInt(75);
    moved.SetEventObject(duration);
    duration->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(current->GetLabel(), "marker") << "the same value is not handled again";
    scroll(duration, 76, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(current->GetLabel(), "1:16");
    // The slider stays at 76, but that is now the maximum, so the text has to change although the
    // value did not.
    dialog->setMaxDuration(76);
    EXPECT_EQ(current->GetLabel(), "Until end of video");
    dialog->Destroy();
}

TEST(EditGraphicElementDialog, OkGivesTheSlidersEverythingElseMinusOne)
{
    const struct {
        const char* name;
        std::function<void(wxDialog*)> end;
        bool ok;
    } cases[] = {
        {"OK", [](wxDialog* d) { click(d, "OkButton"); }, true},
        {"Abort", [](wxDialog* d) { click(d, "AbortButton"); }, false},
        {"close box", [](wxDialog* d) { d->Close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new halv::CEditGraphicElementDialog(nullptr);
        dialog->setMaxDuration(75.9);
        // Fractions that tell cutting from rounding: 12.8 and 2.6 must preset the sliders to 12
        // and 2, where rounding would give 13 and 3.
        double duration = 12.8, fade = 2.6;
        int presetDuration = 0, presetFade = 0;
        wxString current;
        const bool ok = whileModal(
            dialog,
            [&] {
                presetDuration = dialog->getDurationSlider()->GetValue();
                presetFade = dialog->getFadeSlider()->GetValue();
                current = label(dialog, "CurDurationLabel");
                if (c.ok)
                    testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                                "tools_edit_graphic_element_dialog.png");
                // The sliders are moved in every case, including the cancelled ones. The -1
                // expected there shows that edit discards the moved values and also overwrites the
                // 12.8 and 2.6 passed in.
                scroll(dialog->getDurationSlider(), 30);
                scroll(dialog->getFadeSlider(), 4);
            },
            [&] { c.end(dialog); }, [&] { return dialog->edit(duration, fade); });
        EXPECT_EQ(presetDuration, 12);
        EXPECT_EQ(presetFade, 2);
        EXPECT_EQ(current, "12s");
        EXPECT_EQ(ok, c.ok);
        EXPECT_DOUBLE_EQ(duration, c.ok ? 30 : -1);
        EXPECT_DOUBLE_EQ(fade, c.ok ? 4 : -1);
        // The close box must end the dialog with the same code as the Abort button.
        EXPECT_EQ(dialog->GetReturnCode(), c.ok ? wxID_OK : wxID_ABORT);
        dialog->Destroy();
    }
}

TEST(EditTitleDialog, GivesTheTextOnOkAndRefusesOnlyAnEmptyOne)
{
    auto* dialog = new halv::CEditTitleDialog(nullptr, "Edit slideshow title", "Please enter your title");
    EXPECT_EQ(dialog->GetTitle(), "Edit slideshow title");
    EXPECT_EQ(label(dialog, "FirstTextLabel"), "Edit slideshow title");
    EXPECT_EQ(label(dialog, "SecondTextLabel"), "Please enter your title");
    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(dialog->FindWindow("TopLeftIcon"))->GetBitmap().GetSize(),
              wxSize(32, 32));
    // Answers the message box that the empty title brings up, which would otherwise block the
    // test, and records it for the checks below.
    testsupport::ModalAnswers answers;
    wxString text = "Summer";
    wxString preset;
    bool stayedOpen = false;
    const bool ok = whileModal(
        dialog,
        [&] {
            preset = dialog->getTitleEdit()->GetValue();
            testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                        "tools_edit_title_dialog.png");
            // An empty title must keep the dialog open after OK. The two spaces set afterwards are
            // accepted by the closing click, so blanks count as a title and are not trimmed.
            dialog->getTitleEdit()->SetValue("");
            click(dialog, "OkButton");
            stayedOpen = dialog->IsModal();
            dialog->getTitleEdit()->SetValue("  ");
        },
        [&] { click(dialog, "OkButton"); }, [&] { return dialog->editTitle(text); });
    EXPECT_EQ(preset, "Summer");
    EXPECT_TRUE(stayedOpen);
    // Exactly one message: the empty title raised it, and the title of two spaces raised none.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Please enter a title");
    EXPECT_EQ(answers.shown()[0].caption, "Missing title");
    EXPECT_TRUE(answers.shown()[0].style & wxICON_ERROR);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "  ");

    // The same dialog is used a second time. Cancel must leave text at the two spaces from the
    // first round, not at "other".
    const bool cancelled = whileModal(
        dialog, [&] { dialog->getTitleEdit()->SetValue("other"); }, [&] { click(dialog, "CancelButton"); },
        [&] { return dialog->editTitle(text); });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(text, "  ");
    dialog->Destroy();
}

// Notes the arguments of each paint call in order. Only the addresses of the view and the context
// are kept, for comparison.
class RecordingListener : public halv::IEditorPainterListener {
public:
    void paintEditorLayer(std::int32_t id, graphics::components::IView* view,
                          graphics::CPaintContext& context) override
    {
        calls.push_back({id, view, &context});
    }
    struct Call {
        std::int32_t id;
        graphics::components::IView* view;
        graphics::CPaintContext* context;
    };
    std::vector<Call> calls;
};

TEST(EditorPainter, CallsItsListenerWithItsOwnId)
{
    RecordingListener listener;
    const orvo::P<halv::CEditorPainter> first = halv::CEditorPainter::create(&listener, -1);
    const orvo::P<halv::CEditorPainter> second = halv::CEditorPainter::create(&listener, 1);
    // Serves only as a recognisable non-null address; the listener stores it without using it as a
    // view.
    auto* view = reinterpret_cast<graphics::components::IView*>(&listener);
    graphics::CPaintContext paintContext(nullptr, nullptr);
    graphics::CPaintContext* context = &paintContext;
    // Painted in the reverse order of creation, so the recorded ids 1 and -1 must come from the
    // painters themselves and not from the order in which they were made. The null view on the
    // second call has to arrive unchanged.
    second->paint(view, paintContext);
    first->paint(nullptr, paintContext);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].id, 1);
    EXPECT_EQ(listener.calls[0].view, view);
    EXPECT_EQ(listener.calls[0].context, context);
    EXPECT_EQ(listener.calls[1].id, -1);
    EXPECT_EQ(listener.calls[1].view, nullptr);
}

} // namespace
