// The encode wizard driven through its pages in a real window: the shipped
// catalogue, catalogues of one and of two Windows Media formats, and the
// checks of the target file.

#include "DialogTestSupport.h"

#include "graphics/components/QualityControlGauge.h"
#include "halv/BitrateCalculator.h"
#include "halv/HalvernApp.h"
#include "halv/SlideshowEncodeWizard.h"
#include "halv/profile/MediaFormats.h"
#include "halv/profile/MediaFormatsLoader.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using halv::CEncodeWizard;
using halv::CSlideshowEncodeWizard;

// Runs a script inside the wizard's modal run; a script that does not end
// the run is followed by Cancel.
class DriveWhenModal : public wxModalDialogHook {
public:
    // The hook must stay in scope until runWizard() has returned, because the call queued in Enter
    // reads m_script through this object.
    explicit DriveWhenModal(std::function<void(CEncodeWizard*)> script) : m_script(std::move(script))
    {
        Register();
    }
    // Unregistering at the end of the scope keeps one script from running again in a later wizard
    // of the same test.
    ~DriveWhenModal() override { Unregister(); }
    // wxWidgets calls this just before a modal dialog is shown, so message boxes opened by the
    // wizard come through here too and are let past by the cast. Returning wxID_NONE lets the
    // dialog go on to its modal run; another value would be taken as its result without showing
    // it.
    int Enter(wxDialog* dialog) override
    {
        auto* wizard = dynamic_cast<CEncodeWizard*>(dialog);
        if (!wizard) {
            return wxID_NONE;
        }
        // The modal loop has not started when Enter runs, so the script is queued and executed
        // once the loop processes events. Called directly, it would press buttons of a wizard that
        // is not yet modal.
        wizard->CallAfter([this, wizard] {
            m_script(wizard);
            // A failed ASSERT_ leaves the script but not the test, so this also ends the run after
            // a failure instead of letting the modal loop wait for input. After a finished wizard
            // IsModal() is false and the result stays as it is.
            if (wizard->IsModal()) {
                wizard->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(CEncodeWizard*)> m_script;
};

// Sends the click straight to the button's handlers, so a page change or veto has been decided
// before the function returns. The event would reach a disabled button as well, which is why the
// tests check IsEnabled() separately. A missing button fails the test, but the ASSERT_ returns
// from this helper alone and the calling script goes on.
void press(wxWindow* wizard, int id)
{
    auto* button = dynamic_cast<wxButton*>(wizard->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    testsupport::letToolkitWork(3);
}

// Gives an empty string when there is no current page or it is of another class, so a comparison
// with a page name fails instead of dereferencing null.
wxString pageName(CEncodeWizard* wizard)
{
    auto* page = dynamic_cast<halv::CXrcHelpWizardPage*>(wizard->GetCurrentPage());
    return page ? page->getPageText() : wxString();
}

wxTextCtrl* fileEdit(CEncodeWizard* wizard)
{
    return dynamic_cast<wxTextCtrl*>(wizard->getFilePage()->FindWindow("FileEdit"));
}

// SetValue() changes the radio button without sending an event, so the wizard would not learn of
// the choice. The event is therefore sent by hand, and pending events are processed so that work
// queued by the handlers is done before the caller looks at the panels.
void choose(CEncodeWizard::CProfileFormatSelectionPanel* panel)
{
    wxRadioButton* radio = panel->getRadioButton();
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    radio->ProcessWindowEvent(event);
    wxTheApp->ProcessPendingEvents();
}

// Wraps the given format elements in a complete catalogue and loads it with the real loader. Each
// @BODY@ mark becomes the same video and audio settings, so the test catalogues spell out just
// what differs between their profiles.
orvo::P<halv::profile::IMediaFormats> catalogue(const std::string& formats)
{
    const std::string aspect = R"(<param name="overheadperframe" value="0.0001"/>
          <quality width="320" height="180" quality="1.0">
            <param name="minbpp" value="0.07"/><param name="maxbpp" value="0.42"/>
            <param name="minbppcalculation" value="0.1"/>
          </quality>)";
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mediaformats>" + formats + "</mediaformats>";
    const std::string profileBody = "<video type=\"vc1\"><aspect type=\"16:9\">" + aspect +
                                    "</aspect><aspect type=\"4:3\">" + aspect +
                                    "</aspect></video><audio><quality samplerate=\"44100\" bitrate=\"64\" "
                                    "channel=\"2\" quality=\"1.0\"/></audio>";
    // The search starts again from the front after each replacement and ends because profileBody
    // does not contain the mark itself. The 6 is the length of "@BODY@"; kTwoFormats goes round
    // four times, once for each of its profiles.
    for (std::size_t at = text.find("@BODY@"); at != std::string::npos; at = text.find("@BODY@")) {
        text.replace(at, 6, profileBody);
    }
    wxStringInputStream stream(wxString::FromUTF8(text));
    orvo::P<halv::profile::IMediaFormats> loaded = halv::profile::loadMediaFormats(stream);
    // EXPECT_ and not ASSERT_, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(loaded);
    return loaded;
}

// Two formats of type wmv and one of type avi, which must not be offered. The second profile has
// the extension asf inside a wmv format, so a file name built from the format type would show up
// as wrong. The limit of 60 in the short format is in seconds and lies below the 90 s show of the
// test.
const char kTwoFormats[] = R"(
  <format type="wmv" textid="halv.profile.format.wmv" text="WMV video file" icon="32x32_format_wmv.png" toprighticon="48x48_format_wmv.png">
    <description text="For computers."/>
    <profile type="normal" textid="test.wmv" text="Windows Media" extension="wmv"><description text="Plain."/>@BODY@</profile>
    <profile type="normal" textid="test.asf" text="Streaming" extension="asf"><description text="For streams."/>@BODY@</profile>
  </format>
  <format type="wmv" textid="test.short" text="Short clips" icon="32x32_format_wmv.png">
    <param name="maxduration" value="60"/>
    <profile type="normal" textid="test.short.wmv" text="Short" extension="wmv">@BODY@</profile>
  </format>
  <format type="avi" textid="test.avi" text="Not offered">
    <profile type="normal" textid="test.avi.p" text="AVI" extension="avi">@BODY@</profile>
  </format>)";

// Two profiles in the single format, with different ids and extensions, so that a test can tell
// that the first one was taken.
const char kOneFormat[] = R"(
  <format type="wmv" textid="halv.profile.format.wmv" text="WMV video file" icon="32x32_format_wmv.png">
    <profile type="normal" textid="test.only" text="The one profile" extension="wmv">@BODY@</profile>
    <profile type="normal" textid="test.second" text="Never chosen here" extension="asf">@BODY@</profile>
  </format>)";

class EncodeWizardTest : public ::testing::Test {
protected:
    // The application object outlives the single test, and a finished wizard writes its slider
    // position, profile and folder into it. Without this reset the result of a test would depend
    // on which one ran before it. The empty profile id makes the wizard start at its first format
    // and profile.
    void SetUp() override
    {
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        app->setLastQualitySliderPosition(20);
        app->setLastSelectedProfile(wxString());
        app->setLastEncodedFileSaveDir(wxFileName::DirName(dialogtest::home()));
    }
};

// Walks the whole wizard once, from format through profile and quality to the file page, and
// finishes it. The results are then read from the wizard and the application, and a second wizard
// shows that the remembered values are used again.
TEST_F(EncodeWizardTest, TheShippedCatalogueOffersItsFormatsAndProfilesAndRemembersTheChoice)
{
    auto* wizard = new CSlideshowEncodeWizard(nullptr, 30.0, 0);
    wizard->buildPages();
    ASSERT_EQ(wizard->getFormatPanels().size(), 2u);
    CEncodeWizard::CProfileFormatSelectionPanel* hd = wizard->getFormatPanels()[0];
    // Collects the message boxes opened during the run. The list must still be empty afterwards,
    // as nothing on this path has a reason to ask or warn.
    testsupport::ModalAnswers answers;
    // Set by the script on the last page, so the code after the run can tell that the script came
    // that far and did not stop at an earlier ASSERT_.
    bool reachedFilePage = false;
    {
        DriveWhenModal drive([&](CEncodeWizard* w) {
            // The default format and its first profile, 1280 x 720.
            EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
            EXPECT_TRUE(hd->isSelected());
            EXPECT_FALSE(w->getFormatPanels()[1]->isSelected());
            // What the radio buttons show.
            EXPECT_TRUE(hd->getRadioButton()->GetValue());
            EXPECT_FALSE(w->getFormatPanels()[1]->getRadioButton()->GetValue());
            EXPECT_EQ(hd->getKey(), "halv.profile.format.wmv");
            ASSERT_TRUE(w->getSelectedProfile());
            EXPECT_EQ(w->getSelectedProfile()->getTextId(), "halv.profile.wmv.hd720");
            testsupport::saveScreenshot(w, MEDIA_DIALOGS_SCREENSHOTS, "encode_wizard_shipped_formats.png");

            // The other format and back: its profiles are the other page's.
            choose(w->getFormatPanels()[1]);
            EXPECT_EQ(w->getSelectedProfile()->getTextId(), "halv.profile.wmv.standard");
            choose(hd);
            press(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectProfile");
            // The profile page and its panels are looked up by format, so the page shown must be
            // the one that belongs to the chosen format.
            EXPECT_EQ(w->GetCurrentPage(), w->getProfilePage(hd->getFormat().get()));
            const auto& profiles = w->getProfilePanels(hd->getFormat().get());
            ASSERT_EQ(profiles.size(), 2u);
            EXPECT_TRUE(profiles[0]->isSelected());
            choose(profiles[1]);
            EXPECT_FALSE(profiles[0]->getRadioButton()->GetValue());
            EXPECT_TRUE(profiles[1]->getRadioButton()->GetValue());
            testsupport::saveScreenshot(w, MEDIA_DIALOGS_SCREENSHOTS, "encode_wizard_shipped_profiles.png");
            press(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectQuality");
            // The format and profile pages lie before this one, so Back is available. A catalogue
            // with one format opens here with Back disabled.
            EXPECT_TRUE(w->FindWindow(wxID_BACKWARD)->IsEnabled());
            ASSERT_TRUE(w->getSelectedProfile());
            EXPECT_EQ(w->getSelectedProfile()->getTextId(), "halv.profile.wmv.hd1080");

            auto* slider = dynamic_cast<wxSlider*>(w->getQualityPage()->FindWindow("QualitySlider"));
            EXPECT_EQ(slider->GetValue(), 20);
            slider->SetValue(50);
            // Moving the slider from code sends no scroll event, so the page is told by hand.
            wxScrollEvent scroll(wxEVT_SCROLL_CHANGED, slider->GetId(), 50);
            scroll.SetEventObject(slider);
            slider->ProcessWindowEvent(scroll);

            // The calculator's numbers for the chosen profile, 30 s at 25/1.
            orvo::P<halv::profile::IProfile> profile = w->getSelectedProfile();
            halv::CBitrateCalculator calculator(profile->getVideo(0)->getAspect16x9().get(),
                                                profile->getAudio(0).get(), 30.0, 1, 25);
            // The expected size lies on a straight line between the two limits. Slider 50 is the
            // factor 0.5, so limits of 4 and 10 MB would give 4 + 6 * 0.5 = 7 MB.
            const double size =
                calculator.getMinSize() + (calculator.getMaxVideoSize() - calculator.getMinSize()) * 0.5;
            auto* sizeLabel = dynamic_cast<wxStaticText*>(w->getQualityPage()->FindWindow("SizeLabel"));
            EXPECT_EQ(sizeLabel->GetLabel(), wxString::Format("Resulting filesize: %2.2f mb", size));
            // The byte count comes from the unrounded size, not from the two decimals of the
            // label, and the fraction of a byte is cut off.
            EXPECT_EQ(w->getExpectedFileSize(), std::int64_t(size * 1024 * 1024));
            // The gauge follows the cube root of the slider and drops the fraction: 50 gives 79,
            // and 80 further down gives 92.
            EXPECT_EQ(w->getQualityGauge()->getValue(), int(100 * std::cbrt(0.5)));
            slider->SetValue(80);
            // The event sent again still carries position 50. The gauge must nevertheless show the
            // value for 80, so the page has to read the slider itself and not the event.
            slider->ProcessWindowEvent(scroll);
            EXPECT_EQ(w->getQualityGauge()->getValue(), int(100 * std::cbrt(0.8)));
            EXPECT_FALSE(w->getQualityPage()->FindWindow("UploadToServicePanel")->IsShown());
            testsupport::saveScreenshot(w, MEDIA_DIALOGS_SCREENSHOTS, "encode_wizard_quality.png");

            press(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFilename");
            reachedFilePage = true;
            // The proposed name is made of the saved folder, the default name and the extension of
            // the chosen profile.
            EXPECT_EQ(fileEdit(w)->GetValue(), wxString::FromUTF8(dialogtest::home() + "/My slideshow.wmv"));
            // The last page keeps the button id wxID_FORWARD and changes the label alone, so the
            // same press() finishes the wizard.
            EXPECT_EQ(dynamic_cast<wxButton*>(w->FindWindow(wxID_FORWARD))->GetLabel(), "&Produce");
            testsupport::saveScreenshot(w, MEDIA_DIALOGS_SCREENSHOTS, "encode_wizard_file.png");
            press(w, wxID_FORWARD);
        });
        // The script's last press ends the run with success, and the hook finds nothing left to
        // cancel.
        EXPECT_TRUE(wizard->runWizard());
    }
    EXPECT_TRUE(reachedFilePage);
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(wizard->getTargetFile(), wxString::FromUTF8(dialogtest::home() + "/My slideshow.wmv"));
    // The slider position 80 as a fraction, 80 / 100.
    EXPECT_DOUBLE_EQ(wizard->getQuality(), 0.8);
    ASSERT_TRUE(wizard->getBitrateResult());
    // The width of the 1080 profile shows that the bitrate result was computed for the profile
    // chosen last, not for the 1280 x 720 one the wizard started with.
    EXPECT_EQ(wizard->getBitrateResult()->getVideoQuality()->getWidth(), 1920);
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    EXPECT_EQ(app->getLastQualitySliderPosition(), 80);
    EXPECT_EQ(app->getLastSelectedProfile(), "halv.profile.wmv.hd1080");
    EXPECT_EQ(app->getLastEncodedFileSaveDir().GetFullPath(),
              wxFileName::DirName(dialogtest::home()).GetFullPath());
    EXPECT_TRUE(app->getPortalLogins().empty());
    EXPECT_FALSE(wizard->isDvdTarget() || wizard->isBlurayTarget() || wizard->isProfileFormatSelected());
    EXPECT_EQ(wizard->getDriveSelection(), -1);
    // Destroy() defers the deletion of a top-level window to idle time, so the toolkit gets a turn
    // before the next wizard is made. The getters above have to be read before this.
    wizard->Destroy();
    testsupport::letToolkitWork(2);

    // The next wizard proposes the remembered profile, and leaving its page
    // keeps it.
    wizard = new CSlideshowEncodeWizard(nullptr, 30.0, 0);
    wizard->buildPages();
    const auto& again = wizard->getProfilePanels(wizard->getFormatPanels()[0]->getFormat().get());
    ASSERT_EQ(again.size(), 2u);
    // The remembered profile is already selected after buildPages(), before the wizard is shown.
    EXPECT_FALSE(again[0]->isSelected());
    EXPECT_TRUE(again[1]->isSelected());
    DriveWhenModal next([&](CEncodeWizard* w) {
        press(w, wxID_FORWARD);
        press(w, wxID_FORWARD);
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectQuality");
        EXPECT_EQ(w->getSelectedProfile()->getTextId(), "halv.profile.wmv.hd1080");
    });
    // The script stops on the quality page, so the hook cancels the run and the result is false.
    EXPECT_FALSE(wizard->runWizard());
    wizard->Destroy();
    testsupport::letToolkitWork(2);
}

TEST_F(EncodeWizardTest, TwoFormatsStartOnTheFormatPageAndTheProfileDecidesTheExtension)
{
    auto* wizard = new CSlideshowEncodeWizard(nullptr, 90.0, 0);
    // The catalogue is set before buildPages(), which makes the panels from it. Of its three
    // formats the avi one gets no panel.
    wizard->setMediaFormats(catalogue(kTwoFormats));
    wizard->buildPages();
    ASSERT_EQ(wizard->getFormatPanels().size(), 2u);
    testsupport::ModalAnswers answers;
    DriveWhenModal drive([&](CEncodeWizard* w) {
        EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
        EXPECT_TRUE(w->getFormatPanels()[0]->isSelected());
        testsupport::saveScreenshot(w, MEDIA_DIALOGS_SCREENSHOTS, "encode_wizard_format.png");

        // The short-clip format refuses a show of 90 s.
        choose(w->getFormatPanels()[1]);
        EXPECT_FALSE(w->getFormatPanels()[0]->isSelected());
        EXPECT_EQ(w->getSelectedFormat()->getTextId(), "test.short");
        // The press is vetoed because 90 s is above the limit of 60 s, so the wizard stays on the
        // format page and shows one message. The text gives the limit in minutes, 60 / 60 = 1.
        press(w, wxID_FORWARD);
        EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Maximum duration limit reached");
        EXPECT_TRUE(
            answers.shown()[0].message.StartsWith("The maximum duration of 1 minutes has been reached"));

        choose(w->getFormatPanels()[0]);
        press(w, wxID_FORWARD);
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectProfile");
        const auto& profiles = w->getProfilePanels(w->getSelectedFormat().get());
        ASSERT_EQ(profiles.size(), 2u);
        // The format stays the same while the extension changes from wmv to asf, and the file page
        // must follow the profile.
        choose(profiles[1]);
        EXPECT_EQ(w->getSelectedProfile()->getExtension(), "asf");
        testsupport::saveScreenshot(w, MEDIA_DIALOGS_SCREENSHOTS, "encode_wizard_profile.png");
        press(w, wxID_FORWARD);
        EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectQuality");
        EXPECT_TRUE(w->FindWindow(wxID_BACKWARD)->IsEnabled());
        press(w, wxID_FORWARD);
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFilename");
        EXPECT_EQ(fileEdit(w)->GetValue(), wxString::FromUTF8(dialogtest::home() + "/My slideshow.asf"));
        // A name of another extension gets the profile's appended.
        fileEdit(w)->SetValue(wxString::FromUTF8(dialogtest::home() + "/clip.avi"));
        // The appended extension appears in the returned path, while the edit still holds
        // clip.avi. Had the edit been changed too, the step below would give clip.avi.asf instead
        // of clip.asf.
        EXPECT_EQ(w->getTargetFile(), wxString::FromUTF8(dialogtest::home() + "/clip.avi.asf"));
        // Going back and forward again replaces the extension in the edit.
        press(w, wxID_BACKWARD);
        press(w, wxID_FORWARD);
        EXPECT_EQ(fileEdit(w)->GetValue(), wxString::FromUTF8(dialogtest::home() + "/clip.asf"));
    });
    EXPECT_FALSE(wizard->runWizard());
    wizard->Destroy();
    testsupport::letToolkitWork(2);
}

TEST_F(EncodeWizardTest, TheTargetChecksVetoWithoutTouchingTheUsersFile)
{
    testsupport::TempDir dir;
    // The text serves as a witness: it is read again after the wizard has finished with this file
    // as its target.
    const std::string existing = dir.write("kept.wmv", "an earlier show");
    // Neither of the two levels exists, so creating the folder has to make its parent as well.
    const std::string missingFolder = (dir.path() / "new" / "deeper").string();
    // One format: the wizard opens on the quality page, without a way back,
    // at the format's first profile.
    auto* wizard = new CSlideshowEncodeWizard(nullptr, 30.0, 0);
    wizard->setMediaFormats(catalogue(kOneFormat));
    wizard->buildPages();
    // One recorder serves both wizards, so the count of shown boxes keeps growing and each check
    // looks at the next index.
    testsupport::ModalAnswers answers;
    {
        DriveWhenModal drive([&](CEncodeWizard* w) {
            EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectQuality");
            EXPECT_FALSE(w->FindWindow(wxID_BACKWARD)->IsEnabled());
            ASSERT_TRUE(w->getSelectedProfile());
            EXPECT_EQ(w->getSelectedProfile()->getTextId(), "test.only");
            press(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFilename");
            // An invalid name is refused and shown cleaned.
            fileEdit(w)->SetValue(wxString::FromUTF8(dir.path().string() + "/bad|name?.wmv"));
            // Both characters that cannot stand in a file name become underscores, so
            // bad|name?.wmv turns into bad_name_.wmv. The cleaned name waits in the edit for
            // another press and is not accepted by this one.
            press(w, wxID_FORWARD);
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].caption, "Filename invalid");
            EXPECT_EQ(fileEdit(w)->GetValue(), wxString::FromUTF8(dir.path().string() + "/bad_name_.wmv"));
            EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectFilename");

            // An existing file: No stays, the file untouched.
            fileEdit(w)->SetValue(wxString::FromUTF8(existing));
            // The answer must be queued before the press, because the question opens and closes
            // inside it.
            answers.answer(wxID_NO);
            press(w, wxID_FORWARD);
            ASSERT_EQ(answers.shown().size(), 2u);
            EXPECT_EQ(answers.shown()[1].caption, "Overwrite file");
            EXPECT_EQ(pageName(w), "halv.EncodeWizard.SelectFilename");

            // A missing folder: No stays and makes nothing.
            fileEdit(w)->SetValue(wxString::FromUTF8(missingFolder + "/show.wmv"));
            answers.answer(wxID_NO);
            press(w, wxID_FORWARD);
            ASSERT_EQ(answers.shown().size(), 3u);
            EXPECT_EQ(answers.shown()[2].caption, "Directory does not exist");
            EXPECT_EQ(answers.shown()[2].message,
                      wxString::FromUTF8("The directory \"" + missingFolder +
                                         "\"does not exist. Should it be created?"));
            EXPECT_FALSE(std::filesystem::exists(missingFolder));

            // The existing file again, Yes: the wizard finishes.
            fileEdit(w)->SetValue(wxString::FromUTF8(existing));
            answers.answer(wxID_YES);
            press(w, wxID_FORWARD);
        });
        EXPECT_TRUE(wizard->runWizard());
        // Agreeing to overwrite settles the target but writes nothing; the wizard itself leaves
        // the old content in place.
        EXPECT_EQ(testsupport::readFile(existing), "an earlier show");
        // The default-constructed iterator marks the end, so this counts the directory's entries.
        // The one left is kept.wmv, which shows that the refused names and the refused folder left
        // nothing behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        wizard->Destroy();
    }

    // A missing folder, Yes: made with its parents, and the wizard finishes.
    wizard = new CSlideshowEncodeWizard(nullptr, 30.0, 0);
    wizard->setMediaFormats(catalogue(kOneFormat));
    wizard->buildPages();
    DriveWhenModal again([&](CEncodeWizard* w) {
        // With one format the run starts on the quality page, so a single press reaches the file
        // page.
        press(w, wxID_FORWARD);
        fileEdit(w)->SetValue(wxString::FromUTF8(missingFolder + "/show.wmv"));
        answers.answer(wxID_YES);
        press(w, wxID_FORWARD);
    });
    EXPECT_TRUE(wizard->runWizard());
    EXPECT_TRUE(std::filesystem::is_directory(missingFolder));
    // The folder is made by the wizard, but the target file in it is not.
    EXPECT_TRUE(std::filesystem::is_empty(missingFolder));
    // The folder of the target is remembered, without the file name. DirName() brings both sides
    // into the same directory form for the comparison.
    EXPECT_EQ(halv::getApp()->getLastEncodedFileSaveDir().GetFullPath(),
              wxFileName::DirName(wxString::FromUTF8(missingFolder)).GetFullPath());
    wizard->Destroy();
    testsupport::letToolkitWork(2);
}

TEST_F(EncodeWizardTest, ACatalogueWithoutWindowsMediaIsRefusedWithAMessage)
{
    auto* wizard = new CSlideshowEncodeWizard(nullptr, 30.0, 0);
    wizard->setMediaFormats(catalogue(R"(<format type="avi" textid="a" text="AVI">
      <profile type="normal" textid="a.p" text="AVI" extension="avi">@BODY@</profile></format>)"));
    // The recorder is created after this call, so the expected message has to come from
    // runWizard(). No driving hook is set either: the wizard must refuse before entering its modal
    // loop, since nothing here would end it.
    wizard->buildPages();
    testsupport::ModalAnswers answers;
    EXPECT_FALSE(wizard->runWizard());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "No output format is available.");
    wizard->Destroy();
    testsupport::letToolkitWork(2);
}

TEST(EncodeWizardTexts, UploadTimesAndCatalogueTexts)
{
    // The samples lie around the steps of the wording: 29.4 s is still less than a minute and 89 s
    // is still one. At 120 s the text says 3, so the number is not simply the seconds divided by
    // 60.
    const std::pair<double, const char*> times[] = {
        {10, "Less than a minute"}, {89, "One minute"}, {120, "~ 3 minutes"}, {29.4, "Less than a minute"}};
    for (const auto& [seconds, text] : times) {
        EXPECT_EQ(CEncodeWizard::formatEstimatedTime(seconds), text) << seconds;
    }
    // An id without a translation falls back to the catalogue's own text, and so does an empty id.
    // With no text either, the result is empty and the id is not shown in its place.
    EXPECT_EQ(CEncodeWizard::localizeCatalogueText("test.none", "Shown"), "Shown");
    EXPECT_EQ(CEncodeWizard::localizeCatalogueText("", "Only text"), "Only text");
    EXPECT_EQ(CEncodeWizard::localizeCatalogueText("only.id", ""), "");
}

} // namespace
