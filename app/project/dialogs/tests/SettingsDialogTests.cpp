// The program settings dialog from the built XRC, driven inside its modal
// run: the application's values in, edited values out through its setters.

#include "DialogTestEnvironment.h"

#include "halv/HalvernApp.h"
#include "halv/SettingsDialog.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <limits>

namespace {

using halv::CSettingsDialog;
using projecttest::DriveWhenModal;

template <class T> T* find(wxWindow* dialog, const char* name)
{
    auto* found = dynamic_cast<T*>(dialog->FindWindow(name));
    // ASSERT cannot be used where a value is returned, so a wrong name or type is reported here
    // and null is handed back.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

wxString label(wxWindow* dialog, const char* name)
{
    return find<wxStaticText>(dialog, name)->GetLabel();
}

void scrollTo(wxWindow* dialog, const char* name, int value)
{
    auto* slider = find<wxSlider>(dialog, name);
    // Moving the slider from code sends no scroll event, and the dialog's handler reads the slider
    // rather than the event. Both the new value and a hand-made event are therefore needed to make
    // the label follow.
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->ProcessWindowEvent(event);
}

void check(wxWindow* dialog, const char* name, bool on)
{
    find<wxCheckBox>(dialog, name)->SetValue(on);
    // SetValue() does not by itself refresh controls that depend on the box. Sending the update
    // events now spares the tests from waiting for idle time.
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// One full set of the application settings this dialog edits, in the order used by the brace lists
// below: duration, fade, safe zone, autosave minutes, hardware support.
struct Values {
    double duration;
    double fade;
    bool safeZone;
    int autosave;
    bool hardware;
};

void store(const Values& v)
{
    // The application object is shared by the tests, so each begins by storing all five values
    // instead of relying on what an earlier one left.
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    app->setGlobalElementDuration(v.duration);
    app->setGlobalFadeInOutDuration(v.fade);
    app->setDisplaySafeZone(v.safeZone);
    app->setAutosaveInterval(v.autosave);
    app->setHardwareSupport(v.hardware);
}

void expectStored(const Values& v)
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    EXPECT_DOUBLE_EQ(app->getGlobalElementDuration(), v.duration);
    EXPECT_DOUBLE_EQ(app->getGlobalFadeInOutDuration(), v.fade);
    EXPECT_EQ(app->getDisplaySafeZone(), v.safeZone);
    EXPECT_EQ(app->getAutosaveInterval(), v.autosave);
    EXPECT_EQ(app->getHardwareSupport(), v.hardware);
}

// Runs a fresh dialog with the script inside its modal loop; the script ends
// it (or it is aborted). Message boxes are answered and kept.
bool runDialog(const std::function<void(CSettingsDialog*)>& script, testsupport::ModalAnswers& boxes)
{
    // The driver is created before run(), which blocks until the dialog ends. The dialog lives on
    // the heap because Destroy() deletes it later, once the toolkit gets to work.
    DriveWhenModal<CSettingsDialog> drive(script, wxID_ABORT);
    auto* dialog = new CSettingsDialog(nullptr);
    const bool ok = dialog->run();
    dialog->Destroy();
    testsupport::letToolkitWork(2);
    return ok;
}

TEST(SettingsDialog, ShowsTheStoredValuesAndStoresTheEditedOnesOnOk)
{
    // 7.9 shows that fractions are cut, not rounded: the slider must read 7, not 8.
    store({7.9, 2.0, false, 12, false});
    testsupport::ModalAnswers boxes;
    const bool ok = runDialog(
        [](CSettingsDialog* dialog) {
            // What the application holds, durations cut to whole seconds.
            EXPECT_EQ(find<wxSlider>(dialog, "DurationSlider")->GetValue(), 7);
            EXPECT_EQ(label(dialog, "CurDurationLabel"), "7s");
            EXPECT_EQ(find<wxSlider>(dialog, "FadeSlider")->GetValue(), 2);
            EXPECT_EQ(label(dialog, "CurFadeLabel"), "2s");
            // The four end labels pin the ranges set in the resource, 1 to 120 and 0 to 10
            // seconds; the bounds test below relies on the same numbers.
            EXPECT_EQ(label(dialog, "MinDurationLabel"), "1s");
            EXPECT_EQ(label(dialog, "MaxDurationLabel"), "120s");
            EXPECT_EQ(label(dialog, "MinFadeLabel"), "0s");
            EXPECT_EQ(label(dialog, "MaxFadeLabel"), "10s");
            EXPECT_FALSE(find<wxCheckBox>(dialog, "SafeZoneCheckBox")->IsChecked());
            EXPECT_TRUE(find<wxCheckBox>(dialog, "AutoSafeCheckbox")->IsChecked());
            EXPECT_EQ(find<wxTextCtrl>(dialog, "AutosaveMinutesEdit")->GetValue(), "12");
            EXPECT_TRUE(find<wxTextCtrl>(dialog, "AutosaveMinutesEdit")->IsEnabled());
            EXPECT_FALSE(find<wxCheckBox>(dialog, "HardwareSupportCheckBox")->IsChecked());
            EXPECT_FALSE(find<wxPanel>(dialog, "PictureDurationPanel")->IsShown());
            EXPECT_EQ(label(dialog, "FirstTextLabel"), "Settings");
            EXPECT_EQ(label(dialog, "AutoSaveEveryLabel"), "Autosave every ");
            EXPECT_EQ(label(dialog, "AutoSaveMinutesLabel"), " minutes");
            testsupport::saveWindowGrab(dialog, "settings_dialog.png");

            scrollTo(dialog, "DurationSlider", 42);
            EXPECT_EQ(label(dialog, "CurDurationLabel"), "42s");
            scrollTo(dialog, "FadeSlider", 4);
            EXPECT_EQ(label(dialog, "CurFadeLabel"), "4s");
            check(dialog, "SafeZoneCheckBox", true);
            // ChangeValue() writes straight into the field, without passing the filter for typed
            // characters.
            find<wxTextCtrl>(dialog, "AutosaveMinutesEdit")->ChangeValue("30");
            projecttest::click(dialog, "OkButton");
        },
        boxes);
    EXPECT_TRUE(ok);
    // Hardware support was left alone, which is why no message box is expected in the next check.
    expectStored({42.0, 4.0, true, 30, false});
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(SettingsDialog, ValuesOutsideTheSlidersShowAndStoreTheirBounds)
{
    struct Case {
        double duration, fade;
        int shownDuration, shownFade;
    };
    // In the first case 0 is raised to 1 and -3 to 0. In the second 500 is capped at 120, while
    // 10.9 reaches 10 by losing its fraction. In the third 1e300 is capped before it becomes an
    // int, and NaN shows the minimum.
    const Case cases[] = {
        {0.0, -3.0, 1, 0},
        {500.0, 10.9, 120, 10},
        {1e300, std::numeric_limits<double>::quiet_NaN(), 120, 0},
    };
    for (const Case& c : cases) {
        store({c.duration, c.fade, true, 5, true});
        testsupport::ModalAnswers boxes;
        EXPECT_TRUE(runDialog(
            [&](CSettingsDialog* dialog) {
                EXPECT_EQ(find<wxSlider>(dialog, "DurationSlider")->GetValue(), c.shownDuration);
                EXPECT_EQ(find<wxSlider>(dialog, "FadeSlider")->GetValue(), c.shownFade);
                projecttest::click(dialog, "OkButton");
            },
            boxes));
        // OK writes the slider positions back even though nothing was touched, so the stored
        // durations are replaced by the values shown.
        expectStored({double(c.shownDuration), double(c.shownFade), true, 5, true});
    }
}

TEST(SettingsDialog, AutosaveFieldFollowsItsBoxAndStoresOnlyNumbers)
{
    // Off: the box is clear, the field offers 5 and is disabled with its
    // labels; checking the box enables them at once.
    store({5, 1, false, 0, false});
    testsupport::ModalAnswers boxes;
    EXPECT_TRUE(runDialog(
        [](CSettingsDialog* dialog) {
            auto* edit = find<wxTextCtrl>(dialog, "AutosaveMinutesEdit");
            EXPECT_FALSE(find<wxCheckBox>(dialog, "AutoSafeCheckbox")->IsChecked());
            EXPECT_EQ(edit->GetValue(), "5");
            // run() sends the update events before showing the window, so the disabled state can
            // already be checked at the start of the script.
            for (const char* name : {"AutosaveMinutesEdit", "m_staticText831", "m_staticText130"}) {
                EXPECT_FALSE(find<wxWindow>(dialog, name)->IsEnabled()) << name;
            }
            check(dialog, "AutoSafeCheckbox", true);
            for (const char* name : {"AutosaveMinutesEdit", "m_staticText831", "m_staticText130"}) {
                EXPECT_TRUE(find<wxWindow>(dialog, name)->IsEnabled()) << name;
            }
            projecttest::click(dialog, "OkButton");
        },
        boxes));
    // The 5 was only a suggestion while the box was clear; checking the box turns it into the
    // stored interval without any typing.
    EXPECT_EQ(halv::getApp()->getAutosaveInterval(), 5);

    // What the field holds when OK is pressed with the box checked; a clear
    // box stores 0 whatever the field says.
    const struct {
        const char* text;
        bool checked;
        int stored;
    } cases[] = {
        {"", true, 0},    {"abc", true, 0},       {"-5", true, 0},
        {"007", true, 7}, {"99999", true, 99999}, {"15", false, 0},
    };
    for (const auto& c : cases) {
        // Starting from 9, which no case expects, makes a setting that was never written show up
        // as a failure.
        store({5, 1, false, 9, false});
        EXPECT_TRUE(runDialog(
            [&](CSettingsDialog* dialog) {
                check(dialog, "AutoSafeCheckbox", c.checked);
                find<wxTextCtrl>(dialog, "AutosaveMinutesEdit")->ChangeValue(c.text);
                projecttest::click(dialog, "OkButton");
            },
            boxes));
        EXPECT_EQ(halv::getApp()->getAutosaveInterval(), c.stored) << c.text;
    }
}

TEST(SettingsDialog, OnlyAChangedHardwareSettingShowsTheRestartNotice)
{
    // The first round sets the box to the value it already has, so pressing OK must bring no
    // notice; the second changes it and must bring exactly one.
    for (bool change : {false, true}) {
        store({5, 1, false, 5, false});
        testsupport::ModalAnswers boxes;
        EXPECT_TRUE(runDialog(
            [&](CSettingsDialog* dialog) {
                check(dialog, "HardwareSupportCheckBox", change);
                projecttest::click(dialog, "OkButton");
            },
            boxes));
        EXPECT_EQ(halv::getApp()->getHardwareSupport(), change);
        // ASSERT stops the test on a wrong count, because the checks below read the first box.
        ASSERT_EQ(boxes.shown().size(), change ? 1u : 0u);
        if (change) {
            EXPECT_EQ(boxes.shown()[0].caption, "Information");
            EXPECT_EQ(boxes.shown()[0].message,
                      "In order to apply the graphics hardware settings, you have to restart the programm.");
        }
    }
}

TEST(SettingsDialog, AbortAndTheCloseBoxStoreNothing)
{
    for (bool closeBox : {false, true}) {
        store({5, 1, false, 5, false});
        testsupport::ModalAnswers boxes;
        EXPECT_FALSE(runDialog(
            [&](CSettingsDialog* dialog) {
                // All five settings are changed, so a single one stored by mistake would be
                // noticed. The hardware change also shows that the restart notice belongs to OK
                // alone.
                scrollTo(dialog, "DurationSlider", 60);
                scrollTo(dialog, "FadeSlider", 9);
                check(dialog, "SafeZoneCheckBox", true);
                check(dialog, "HardwareSupportCheckBox", true);
                check(dialog, "AutoSafeCheckbox", false);
                if (closeBox) {
                    // Closing ends the modal loop with a code other than wxID_OK, so run() must
                    // report false just as it does for the Abort button.
                    dialog->Close();
                } else {
                    projecttest::click(dialog, "AbortButton");
                }
            },
            boxes));
        expectStored({5, 1, false, 5, false});
        EXPECT_TRUE(boxes.shown().empty());
    }
}

} // namespace
