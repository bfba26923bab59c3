// The editing tools' windows routing their events: each row of a window's
// table sent with the resolved id and its effect checked (end code, text,
// enable state, help page).

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/EditGraphicElementDialog.h"
#include "halv/EditingToolIds.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsDialog.h"
#include "halv/KenBurnsEffectList.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SlideDuration.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

namespace {

wxString label(const wxWindow* dialog, const char* name)
{
    auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(name));
    return text ? text->GetLabel() : wxString("<missing>");
}

// What the update-UI row of the control says.
bool enabled(wxWindow* dialog, const char* name)
{
    wxUpdateUIEvent event(XRCID(name));
    event.Enable(true);
    dialog->ProcessWindowEvent(event);
    return event.GetEnabled();
}

// The end code of a modal run in which `inside` ran.
template <class Run> int endCode(wxDialog* dialog, std::function<void()> inside, Run run)
{
    wxTheApp->CallAfter([=] {
        inside();
        if (dialog->IsModal())
            dialog->EndModal(-7);
    });
    run();
    return dialog->GetReturnCode();
}

// The end code after a click on the named button inside the modal run.
template <class Run> int endCodeAfter(wxDialog* dialog, const char* button, Run run)
{
    return endCode(
        dialog, [=] { testsupport::clickNamed(dialog, button); }, run);
}

// The help window's page once the toolkit has shown it.
wxString shownHelpPage()
{
    testsupport::letToolkitWork(10);
    wxHtmlHelpWindow* window = halv::getApp()->getHelpController()->GetHelpWindow();
    return window && window->GetHtmlWindow() ? window->GetHtmlWindow()->GetOpenedPage() : wxString();
}

// The help page of a topic, in the program's help book's sources.
bool helpPageExists(const wxString& topic)
{
    return wxFileName(wxString(VELMORA_SOURCE_DATA) + "/help/en-us", topic + ".htm").FileExists();
}

void closeHelp()
{
    if (wxHtmlHelpWindow* window = halv::getApp()->getHelpController()->GetHelpWindow())
        if (wxWindow* top = wxGetTopLevelParent(window))
            top->Close(true);
    testsupport::letToolkitWork(5);
}

TEST(EventTables, SlideDurationDialogRows)
{
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    settings->setMusicLoopCount(1);
    struct Row {
        const char* name;
        std::function<void(halv::CAdjustSlideDurationDialog*)> act;
        int code;
    };
    const Row ends[] = {
        {"OKButton", [](auto* d) { testsupport::clickNamed(d, "OKButton"); }, wxID_OK},
        {"CancelButton", [](auto* d) { testsupport::clickNamed(d, "CancelButton"); }, wxID_ABORT},
    };
    for (const Row& row : ends) {
        SCOPED_TRACE(row.name);
        auto* dialog = new halv::CAdjustSlideDurationDialog(nullptr, nullptr, 0, 3);
        EXPECT_EQ(endCode(
                      dialog, [&] { row.act(dialog); }, [&] { dialog->setSlideDuration(settings, 0); }),
                  row.code);
        dialog->Destroy();
    }

    auto* dialog = new halv::CAdjustSlideDurationDialog(nullptr, nullptr, 0, 3);
    EXPECT_EQ(dialog->FindWindow("OkButton"), nullptr);
    // The two sliders: value / 10 with one decimal.
    for (const auto& [slider, text, value, shown] :
         {std::tuple{"TransitionLengthSlider", "TransitionLengthStaticText", 23, "2.3"},
          std::tuple{"PictureLengthSlider", "PictureLengthStaticText", 47, "4.7"}}) {
        SCOPED_TRACE(slider);
        auto* control = dynamic_cast<wxSlider*>(dialog->FindWindow(slider));
        ASSERT_NE(control, nullptr);
        control->SetValue(value);
        wxCommandEvent event(wxEVT_SLIDER, control->GetId());
        event.SetEventObject(control);
        event.SetInt(value);
        control->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(label(dialog, text), shown);
    }
    // The update-UI rules, over the four states of the two check boxes and
    // the colour radio button.
    auto* random = dynamic_cast<wxCheckBox*>(dialog->FindWindow("RandomTransitionCheckbox"));
    auto* background = dynamic_cast<wxCheckBox*>(dialog->FindWindow("CheckBoxBackground"));
    auto* ownColour = dynamic_cast<wxRadioButton*>(dialog->FindWindow("SelectColorRadioButton"));
    ASSERT_TRUE(random && background && ownColour);
    for (int state = 0; state < 8; ++state) {
        const bool r = state & 1, b = state & 2, own = state & 4;
        SCOPED_TRACE(state);
        random->SetValue(r);
        background->SetValue(b);
        ownColour->SetValue(own);
        dynamic_cast<wxRadioButton*>(dialog->FindWindow("GenerateColorRadioButton"))->SetValue(!own);
        for (const char* name : {"TransitionListbox", "TransitionLabel", "PreviewLabel"})
            EXPECT_EQ(enabled(dialog, name), !r) << name;
        for (const char* name :
             {"GenerateColorRadioButton", "SelectColorRadioButton", "EnableShadowsCheckBox"})
            EXPECT_EQ(enabled(dialog, name), b) << name;
        EXPECT_EQ(enabled(dialog, "SelectColorButton"), b && own);
        EXPECT_EQ(enabled(dialog, "SelectRandomTransitionButton"), r);
    }
    testsupport::clickNamed(dialog, "HelpButton");
    EXPECT_TRUE(shownHelpPage().EndsWith("halv_CAdjustSlideDurationDialog.htm")) << shownHelpPage();
    closeHelp();
    dialog->Destroy();
}

TEST(EventTables, ElementAndTitleDialogRows)
{
    auto* element = new halv::CEditGraphicElementDialog(nullptr);
    double duration = 5, fade = 1;
    EXPECT_EQ(endCodeAfter(element, "OkButton", [&] { element->edit(duration, fade); }), wxID_OK);
    EXPECT_EQ(endCodeAfter(element, "AbortButton", [&] { element->edit(duration, fade); }), wxID_ABORT);

    // The scroll series and the slider's own event all update the label.
    element->setMaxDuration(600);
    wxSlider* slider = element->getDurationSlider();
    const wxEventType types[] = {wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
                                 wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
                                 wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    int value = 3;
    for (wxEventType type : types) {
        slider->SetValue(++value);
        wxScrollEvent event(type, slider->GetId(), value, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(label(element, "CurDurationLabel"), wxString::Format("%ds", value)) << type;
    }
    slider->SetValue(75);
    wxCommandEvent changed(wxEVT_SLIDER, slider->GetId());
    changed.SetEventObject(slider);
    changed.SetInt(75);
    slider->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(label(element, "CurDurationLabel"), "1:15");
    slider->SetValue(slider->GetMax());
    slider->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(label(element, "CurDurationLabel"), "Until end of video");
    wxSlider* fadeSlider = element->getFadeSlider();
    fadeSlider->SetValue(fadeSlider->GetMin());
    wxScrollEvent top(wxEVT_SCROLL_TOP, fadeSlider->GetId(), fadeSlider->GetMin(), wxHORIZONTAL);
    top.SetEventObject(fadeSlider);
    fadeSlider->GetEventHandler()->ProcessEvent(top);
    EXPECT_EQ(label(element, "CurFadeInOutLabel"), "no fading");

    testsupport::clickNamed(element, "HelpButton");
    EXPECT_TRUE(shownHelpPage().EndsWith("halv_CEditGraphicElementDialog.htm")) << shownHelpPage();
    closeHelp();
    element->Destroy();

    auto* title = new halv::CEditTitleDialog(nullptr, "Title", "Text");
    wxString text = "x";
    EXPECT_EQ(endCodeAfter(title, "CancelButton", [&] { title->editTitle(text); }), wxID_CANCEL);
    title->Destroy();
}

TEST(EventTables, KenBurnsDialogsRows)
{
    auto* dialog = new halv::CKenBurnsDialog(nullptr);
    struct Row {
        const char* button;
        int code;
    };
    for (const Row& row : {Row{"OkButton", wxID_OK}, Row{"CancelButton", wxID_CANCEL}}) {
        SCOPED_TRACE(row.button);
        EXPECT_EQ(endCodeAfter(dialog, row.button, [&] { dialog->ShowModal(); }), row.code);
    }
    testsupport::clickNamed(dialog, "HelpButton");
    EXPECT_TRUE(shownHelpPage().EndsWith("halv_CKenBurnsDialog.htm")) << shownHelpPage();
    closeHelp();
    dialog->Destroy();

    testsupport::ModalAnswers answers;
    auto* name = new halv::CKenBurnsNameDialog(nullptr);
    wxString entered;
    bool stayed = false;
    EXPECT_EQ(endCode(
                  name,
                  [&] {
                      testsupport::clickNamed(name, "OkButton");
                      stayed = name->IsModal();
                      testsupport::clickNamed(name, "CancelButton");
                  },
                  [&] { name->askName(entered); }),
              wxID_CANCEL);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Missing templatename");
    EXPECT_EQ(answers.shown()[0].message, "Please enter a name for the template.");
    name->Destroy();
}

// One XRC name, one id in every window; each window's own table decides.
TEST(EventTables, OneNameOneIdEachWindowItsOwnHandler)
{
    testsupport::ModalAnswers answers;
    auto* element = new halv::CEditGraphicElementDialog(nullptr);
    auto* transitions = new halv::CSelectSingleTransitionsDialog(nullptr);
    transitions->initDialog();
    wxWindow* first = element->FindWindow("OkButton");
    wxWindow* second = transitions->FindWindow("OkButton");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetId(), XRCID("OkButton"));
    EXPECT_EQ(second->GetId(), XRCID("OkButton"));
    EXPECT_LT(XRCID("OkButton"), 0);

    double duration = 5, fade = 1;
    EXPECT_EQ(endCodeAfter(element, "OkButton", [&] { element->edit(duration, fade); }), wxID_OK);
    // The transition dialog refuses OK without a row.
    EXPECT_EQ(endCodeAfter(transitions, "OkButton", [&] { transitions->selectTransition(nullptr); }), -7);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Please select a transition.");
    EXPECT_EQ(transitions->getTransitionList()->GetId(), halv::toolids::kTransitionList);
    element->Destroy();
    transitions->Destroy();
}

TEST(EventTables, FixedIdsAndTheirRanges)
{
    using namespace halv::toolids;
    EXPECT_EQ(kFirstModuleOnTop, 6496);
    EXPECT_EQ(kLastModuleOnTop, 6596);
    EXPECT_EQ(kFirstModuleAtBottom, 6597);
    EXPECT_EQ(kLastModuleAtBottom, 6697);
    for (int k : {0, 1, 57, 100}) {
        EXPECT_EQ(moduleOfMenuId(6496 + k), k);
        EXPECT_EQ(moduleOfMenuId(6597 + k), k);
    }
    for (int id : {6495, 6698, kTransitionList, -1})
        EXPECT_EQ(moduleOfMenuId(id), -1) << id;
    EXPECT_EQ(halv::CKenBurnsDialog::kIdSwap, 6487);
    EXPECT_EQ(halv::CKenBurnsEffectList::kId, 6486);
}

TEST(EventTables, EveryHelpTopicHasItsPage)
{
    for (const char* topic :
         {"halv_CAdjustSlideDurationDialog", "halv_CEditGraphicElementDialog", "halv_CKenBurnsDialog",
          "halv_CCreditsWizard_CEditFadingPage", "halv_CCreditsWizard_CEditScrollingPage",
          "halv_CCreditsWizard_CSelectBackgroundPage", "halv_CCreditsWizard_CSelectTypePage"})
        EXPECT_TRUE(helpPageExists(topic)) << topic;
}

} // namespace
