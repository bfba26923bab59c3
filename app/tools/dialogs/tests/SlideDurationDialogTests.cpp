// The slide duration dialog over the installed catalogue: the automatic
// lengths, the loop count check, automatic mode refused and the write-back.

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SlideDuration.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

using halv::CAdjustSlideDurationDialog;

template <class T> T* child(wxWindow* dialog, const char* name)
{
    return dynamic_cast<T*>(dialog->FindWindow(name));
}

wxString label(wxWindow* dialog, const char* name)
{
    return child<wxStaticText>(dialog, name)->GetLabel();
}

void press(wxWindow* dialog, const char* name)
{
    wxWindow* button = dialog->FindWindow(name);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void check(wxWindow* dialog, const char* name, bool on)
{
    auto* box = child<wxCheckBox>(dialog, name);
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

void slide(wxWindow* dialog, const char* name, int value)
{
    auto* slider = child<wxSlider>(dialog, name);
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetInt(value);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

orvo::P<halv::CSlideDuration> settings()
{
    const orvo::P<halv::CSlideDuration> s = halv::createSlideDuration();
    s->setPictureDuration(5);
    s->setTransitionDuration(2);
    s->setMusicLoopCount(1);
    s->setTransitionProportion(0.25);
    return s;
}

// Runs the dialog; `inside` runs in its modal loop, `end` presses a button
// when it is still running.
bool run(CAdjustSlideDurationDialog* dialog, const orvo::P<halv::CSlideDuration>& s, int page,
         std::function<void()> inside, const char* end)
{
    wxTheApp->CallAfter([=] {
        inside();
        if (dialog->IsModal())
            press(dialog, end);
        if (dialog->IsModal())
            dialog->EndModal(wxID_ABORT);
    });
    return dialog->setSlideDuration(s, page);
}

TEST(AdjustSlideDurationDialog, AutomaticLengthsFollowTheMusic)
{
    struct Case {
        const char* name;
        int pictures;
        double music;
        int loops;
        int percent;
        const char* picture;
        const char* transition;
    } const cases[] = {
        {"ten pictures, 60 s twice, 25 %", 10, 60, 2, 25, "9.0", "3.3"},
        {"twenty pictures, 10 s, 50 %: at least 1 s", 20, 10, 1, 50, "1.0", "0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new CAdjustSlideDurationDialog(nullptr, nullptr, c.music, c.pictures);
        const orvo::P<halv::CSlideDuration> s = settings();
        wxString picture, transition;
        run(
            dialog, s, 2,
            [&] {
                child<wxTextCtrl>(dialog, "TextControlMusicLoopcount")
                    ->SetValue(wxString::Format("%d", c.loops));
                slide(dialog, "ProportionSlider", c.percent);
                picture = label(dialog, "PictureLengthValueLabel");
                transition = label(dialog, "TransitionLengthValueLabel");
            },
            "CancelButton");
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(transition, c.transition);
        dialog->Destroy();
    }
}

TEST(AdjustSlideDurationDialog, OkWritesTheManualLengthsAndTheChoices)
{
    auto* dialog = new CAdjustSlideDurationDialog(nullptr, nullptr, 120, 6);
    const orvo::P<halv::CSlideDuration> s = settings();
    s->setBackgroundEnabled(false);
    s->setBackgroundColor(wxColour(10, 20, 30));
    int page = -1;
    wxString range;
    const bool ok = run(
        dialog, s, 1,
        [&] {
            page = child<wxNotebook>(dialog, "m_notebook1")->GetSelection();
            range = label(dialog, "StaticPictureRangeMax");
            testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                        "tools_slide_duration_dialog.png");
            slide(dialog, "PictureLengthSlider", 50);
            slide(dialog, "TransitionLengthSlider", 15);
            check(dialog, "RandomTransitionCheckbox", true);
            child<wxChoice>(dialog, "KenBurnsComboBox")->SetSelection(2);
            check(dialog, "CheckBoxVideoFadeInOut", true);
        },
        "OKButton");
    EXPECT_TRUE(ok);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(range, "10");
    EXPECT_DOUBLE_EQ(s->getPictureDuration(), 5.0);
    EXPECT_DOUBLE_EQ(s->getTransitionDuration(), double(1.5f));
    EXPECT_FALSE(s->getTransition()) << "random: no default transition";
    EXPECT_EQ(s->getKenBurnsEffectType(), 2);
    EXPECT_TRUE(s->isGlobalFadeInOut());
    EXPECT_EQ(s->getBackgroundColor(), wxColour(10, 20, 30)) << "the flag says off, the colour stays";
    EXPECT_DOUBLE_EQ(halv::getApp()->getSinglePictureDuration(), 5.0);
    EXPECT_TRUE(halv::getApp()->getLastFadeInOut());
    dialog->Destroy();
}

TEST(AdjustSlideDurationDialog, TheLoopCountIsCheckedOnEveryOk)
{
    auto* dialog = new CAdjustSlideDurationDialog(nullptr, nullptr, 120, 6);
    testsupport::ModalAnswers answers;
    bool stayed = false;
    const bool ok = run(
        dialog, settings(), 0,
        [&] {
            child<wxTextCtrl>(dialog, "TextControlMusicLoopcount")->SetValue("");
            press(dialog, "OKButton");
            stayed = dialog->IsModal();
        },
        "CancelButton");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Error");
    EXPECT_NE(answers.shown()[0].message.Find("between 1 and 500"), wxNOT_FOUND)
        << answers.shown()[0].message;
    EXPECT_EQ(dialog->GetReturnCode(), wxID_ABORT) << "Cancel ends with Abort";
    dialog->Destroy();
}

TEST(AdjustSlideDurationDialog, AutomaticModeNeedsTwoPicturesAndMusic)
{
    const struct {
        const char* name;
        int pictures;
        double music;
    } cases[] = {{"one picture", 1, 60}, {"no music, no music dialog to open", 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new CAdjustSlideDurationDialog(nullptr, nullptr, c.music, c.pictures);
        const orvo::P<halv::CSlideDuration> s = settings();
        s->setAutoLengthEnabled(true);
        testsupport::ModalAnswers answers;
        bool shownOn = true, afterCheck = true;
        run(
            dialog, s, 2,
            [&] {
                shownOn = child<wxCheckBox>(dialog, "CheckBoxAutoLength")->GetValue();
                check(dialog, "CheckBoxAutoLength", true);
                afterCheck = child<wxCheckBox>(dialog, "CheckBoxAutoLength")->GetValue();
            },
            "CancelButton");
        EXPECT_FALSE(shownOn);
        EXPECT_FALSE(afterCheck);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Could not enable automatic adaption");
        EXPECT_TRUE(answers.shown()[0].style & wxICON_INFORMATION);
        EXPECT_TRUE(s->isAutoLengthEnabled()) << "nothing written on Cancel";
        dialog->Destroy();
    }
}

TEST(AdjustSlideDurationDialog, TheDefaultTransitionIsSelectedByItsTextId)
{
    const orvo::P<halv::CPluginManager> catalogue = halv::getApp()->getPluginManager();
    orvo::P<halv::CAnimationItem> chosen;
    for (int i = 0; i < catalogue->getAnimationCount() && !chosen; ++i) {
        auto* item = dynamic_cast<halv::CAnimationItem*>(catalogue->getAnimation(i).get());
        if (item && item->getUseOnly() == 0)
            chosen = orvo::P<halv::CAnimationItem>(item);
    }
    ASSERT_TRUE(chosen);
    auto* dialog = new CAdjustSlideDurationDialog(nullptr, nullptr, 60, 4);
    const orvo::P<halv::CSlideDuration> s = settings();
    s->setTransition(chosen);
    wxString selected;
    bool random = true;
    run(
        dialog, s, 0,
        [&] {
            auto* list = child<wxListBox>(dialog, "TransitionListbox");
            selected = list->GetStringSelection();
            random = child<wxCheckBox>(dialog, "RandomTransitionCheckbox")->GetValue();
        },
        "OKButton");
    EXPECT_EQ(selected, chosen->getName());
    EXPECT_FALSE(random);
    EXPECT_EQ(s->getTransition().get(), chosen.get());
    dialog->Destroy();
}

} // namespace
