// The produce command end to end in the real window under Xvfb: a project of
// four large JPEGs with music, random transitions, a slow zoom, the global
// fade is loaded with the Load command, gets a title through the editor
// panel's "New text", is produced through the footer's button, the encode
// wizard and the finished dialog into a WMV file, and the file is checked
// with the ffmpeg tools.

#include "PictureFixtures.h"
#include "ProduceTestSupport.h"
#include "ScreenButtons.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/BrindeckFrame.h"
#include "halv/EncodeWizard.h"
#include "halv/FinishedEncodingDialog.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/MenuContentProducer.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/VideoEditorPanel.h"
#include "halv/XmlWriter.h"
#include "halv/profile/MediaFormats.h"
#include "vantel/infilexml/InfileXml.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using halv::CBrindeckFrame;
using halv::CSlideshowHalvernFrame;

// Runs whole produce jobs from a project file through the main window and examines what comes out.
// ShowFiles writes the pictures, the music and the projects; the fixture loads a project with the
// Load command, and drivers registered beforehand work the modal dialogs that open while the
// produce button's event is being handled. Video files are then probed and decoded by ffprobe and
// ffmpeg, whose output is captured through a pipe and compared as text, samples or raw pixels. The
// disc tests swap the wizard for ready answers and wrap the disc writer, because the job folder it
// works in no longer exists once the job has ended.
wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

using FileDialogs = projecttest::OneFileAnswer;

// The standard output of a command (paths in it are the test's own).
std::string run(const std::string& command)
{
    // Returns whatever the command wrote; its exit status is not looked at. A command that cannot
    // run therefore shows up as empty text in the caller's checks. Its error output is not
    // captured.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            // Appended with its length, since raw video and sound contain zero bytes that would
            // end a C string.
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

std::string shellQuoted(const std::string& path)
{
    // The quotes keep names such as "with title.wmv" together as one argument. The path itself
    // must not contain a single quote.
    return "'" + path + "'";
}

// The pixels are packed, three bytes each, row after row. Width and height stay 0 when the file
// could not be probed.
struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb;
};

Picture frameAt(const std::string& file, double seconds)
{
    Picture picture;
    const std::string size =
        run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x " +
            shellQuoted(file));
    // The probe prints something like 1920x1080. If it prints nothing, both fields keep their
    // zeros.
    std::sscanf(size.c_str(), "%dx%d", &picture.width, &picture.height);
    // With -ss after -i, ffmpeg decodes from the start and drops the frames before the time. This
    // is slower than seeking first, but does not depend on where the key frames lie.
    picture.rgb = run("ffmpeg -v error -i " + shellQuoted(file) + " -ss " + std::to_string(seconds) +
                      " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    return picture;
}

// The share of pixels where some channel differs by more than 40.
double differingShare(const Picture& a, const Picture& b)
{
    // Missing pixels or different sizes give -1, which is below any real share, so a check for a
    // minimum difference fails.
    if (a.rgb.empty() || a.rgb.size() != b.rgb.size()) {
        return -1;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            // The bytes go through an unsigned type first: where char is signed, 200 would be read
            // as -56 and the distance would come out wrong.
            if (std::abs(int(std::uint8_t(a.rgb[i + c])) - int(std::uint8_t(b.rgb[i + c]))) > 40) {
                ++differing;
                // One channel is enough. Leaving the loop here keeps a pixel from being counted up
                // to three times.
                break;
            }
        }
    }
    return double(differing) / double(a.rgb.size() / 3);
}

// Four 3000 x 2000 JPEGs of their own colour with a checker that moves under
// the zoom, 20 s of music, and the project over them.
struct ShowFiles {
    // Keeps a reference to the folder, so the folder has to be declared before this object and
    // outlive it. Everything but the project files is made here, once, and shared by the projects
    // written later.
    explicit ShowFiles(const testsupport::TempDir& dir) : folder(dir)
    {
        const fixtures::Bgra colours[] = {
            {40, 60, 220, 255}, {220, 80, 40, 255}, {60, 200, 60, 255}, {200, 200, 40, 255}};
        for (int i = 0; i < 4; ++i) {
            const std::string path = dir.file("picture" + std::to_string(i) + ".jpg");
            // Copied, since the pixel function captures the colour by value.
            const fixtures::Bgra base = colours[i];
            fixtures::writeJpeg(path, 3000, 2000, [base](int x, int y) {
                // Squares of 125 pixels alternate: (0, 0) is dark, (130, 0) is not, (130, 130) is
                // dark again. The edges give the zoom something to move; in a plain colour it
                // would not be visible.
                const bool dark = ((x / 125) + (y / 125)) % 2 == 0;
                const int shade = dark ? 70 : 0;
                // Clamped at 0 before narrowing to a byte. A blue of 40 less 70 would otherwise
                // wrap to 226 and turn the dark squares bright.
                return fixtures::Bgra{std::uint8_t(std::max(0, base.b - shade)),
                                      std::uint8_t(std::max(0, base.g - shade)),
                                      std::uint8_t(std::max(0, base.r - shade)), 255};
            });
            pictures.push_back(path);
        }
        music = dir.file("music.mp3");
        // 20 s of tone outlast the 19 s show of four pictures.
        run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=20 -ac 2 -ar 44100 -c:a libmp3lame "
            "-b:a 128k " +
            shellQuoted(music));

        // Random transitions from the installed set, drawn with a fixed seed.
        const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
        std::vector<wxString> installed;
        for (int i = 0; i < plugins->getAnimationCount(); ++i) {
            const orvo::P<halv::CPluginItem> item = plugins->getAnimation(i);
            // Other plugin items and animations with a special use are left out, so the draw holds
            // ordinary transitions only.
            if (dynamic_cast<halv::CAnimationItem*>(item.get()) && item->getSpecialUse() == 0) {
                installed.push_back(item->getTextId());
            }
        }
        // The raw sequence of this generator is fixed by the C++ standard, so the picks depend
        // only on the installed set and its order.
        std::mt19937 random(37);
        // With nothing installed the list stays empty, which also avoids a division by zero in the
        // index. The same transition may be drawn more than once.
        for (int i = 0; i < 3 && !installed.empty(); ++i) {
            transitions.push_back(installed[random() % installed.size()]);
        }
    }

    // The project of the first `count` pictures, 4 s each, with the
    // transitions between them.
    std::string writeProject(const std::string& name, std::size_t count = 4) const
    {
        halv::CXmlWriter writer(true, 2);
        writer.writeSetting("pictureduration", "4.000000");
        writer.writeSetting("transitionduration", "1.000000");
        writer.writeSetting("autolengthenabled", "false");
        writer.writeSetting("globalfadeinout", "true");
        writer.writeSetting("kenburnseffect", "true");
        writer.writeSetting("kennburnseffecttype", "kbet_zoomnoborder");
        wxArrayString random;
        // The drawn ids also become the project's list for random choice, so nothing outside the
        // draw is named there.
        for (const wxString& id : transitions) {
            random.Add(id);
        }
        writer.writeSettingList("randomplugins", random);
        writer.setTitle("Four");
        for (std::size_t i = 0; i < count && i < pictures.size(); ++i) {
            writer.addPicture(wx(pictures[i]), 4, 0, true, nullptr);
            // A transition follows each picture except the last: three for four pictures, none for
            // a single one. Four pictures of 4 s and three transitions of 1 s make 19 s.
            if (i + 1 < count && i < transitions.size()) {
                writer.addTransition(transitions[i], 1, true, false);
            }
        }
        writer.addMusic(wx(music), 20);
        const std::string path = folder.file(name);
        const wxString document = writer.getDocumentText();
        const wxScopedCharBuffer text = document.utf8_str();
        // Written as bytes with the UTF-8 length, which differs from the number of characters once
        // a path holds others than ASCII. The unnamed stream closes at the end of the statement,
        // so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << std::string(text.data(), text.length());
        return path;
    }

    // Lies in the second picture, which stands from 5 to 9 s, clear of the transitions on both
    // sides.
    static constexpr double kTitleStart = 5.6;
    const testsupport::TempDir& folder;
    std::vector<std::string> pictures;
    std::string music;
    std::vector<wxString> transitions;
};

void pressButton(wxWindow* window, int id)
{
    // The event starts at the button and travels up through its parents, as a real click's would,
    // but needs neither pointer nor layout. For a button that opens a modal dialog, the call
    // returns after that dialog has closed.
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    testsupport::letToolkitWork(3);
}

wxString pageName(halv::CEncodeWizard* wizard)
{
    // Empty when there is no current page or it is of another kind, so a comparison with a page
    // name fails without a crash.
    auto* page = dynamic_cast<halv::CXrcHelpWizardPage*>(wizard->GetCurrentPage());
    return page ? page->getPageText() : wxString();
}

// The choice of the panel, as a click on its radio button makes it.
void choose(halv::CEncodeWizard::CProfileFormatSelectionPanel* panel)
{
    wxRadioButton* radio = panel->getRadioButton();
    // Setting the value from code sends no event, so the one a click would send is made by hand.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    radio->ProcessWindowEvent(event);
    // Lets events that the handler queued run now, before the caller moves the wizard to the next
    // page.
    wxTheApp->ProcessPendingEvents();
}

halv::CEncodeWizard::CProfileFormatSelectionPanel*
panelWithKey(const std::vector<halv::CEncodeWizard::CProfileFormatSelectionPanel*>& panels, const char* key)
{
    // Null when no panel has the key; the callers assert on it and print the key they looked for.
    for (auto* panel : panels) {
        if (panel->getKey() == key) {
            return panel;
        }
    }
    return nullptr;
}

// The output the wizard is driven to, from its format page on.
struct WizardChoice {
    const char* format;
    const char* profile;
};
constexpr WizardChoice kSmallFile{"halv.profile.format.wmv.computer", "halv.profile.wmv.small"};
constexpr WizardChoice kFullHd{"halv.profile.format.wmv", "halv.profile.wmv.hd1080"};

class ProduceEndToEnd : public producetest::ProduceFrameTest {
protected:
    void SetUp() override
    {
        // The last profile lives in the shared application object. It is cleared so that an
        // earlier test's choice is not proposed in this one.
        halv::getApp()->setLastSelectedProfile(wxString());
        ProduceFrameTest::SetUp();
    }

    // The project through the Load command, its pictures resolved.
    void loadProject(const std::string& project, int pictures)
    {
        testsupport::ModalAnswers answers;
        FileDialogs dialogs;
        dialogs.answer = wx(project);
        // Handled within this call, so the file dialog's answer has to be in place first.
        wxCommandEvent load(wxEVT_MENU, CBrindeckFrame::kLoadProjectId);
        load.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(load);
        // Pictures are resolved in the background, and the event loop must run for the count to
        // fall. The limit of 300 rounds ends the wait if a picture never arrives.
        for (int round = 0; round < 300 && m_frame->getTrackList()->getResolver()->getPendingCount() > 0;
             ++round) {
            testsupport::letToolkitWork(2);
        }
        // No message is expected during a load, so each one becomes a failure that carries its
        // text.
        for (const auto& shown : answers.shown()) {
            ADD_FAILURE() << shown.caption << ": " << shown.message;
        }
        ASSERT_EQ(m_frame->getTrackList()->getPictureCount(), pictures);
    }

    // Loads the project with the Load command, clicks the produce button,
    // drives the wizard through its pages to the chosen format, profile and
    // target, and opens the folder from the finished dialog; the launcher's
    // calls are recorded.
    void produceThroughTheWindow(const std::string& project, const std::string& target,
                                 const char* screenshot, bool withTitle,
                                 const WizardChoice& choice = kSmallFile, int pictures = 4)
    {
        testsupport::ModalAnswers answers;
        loadProject(project, pictures);
        if (withTitle) {
            addTitle();
        }

        // Installed before the button is pressed, because the folder is opened from the finished
        // dialog while that press is still being handled.
        m_launches.install(m_frame);

        bool wizardDriven = false;
        // Has to exist before the produce button is pressed: the wizard is modal, and no line
        // after the press runs until it has closed.
        projecttest::DriveWhenModal<halv::CEncodeWizard> wizard([&](halv::CEncodeWizard* w) {
            // An ASSERT in here leaves the lambda only. The flag set at its end then stays false
            // and is reported after the job.
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
            auto* format = panelWithKey(w->getFormatPanels(), choice.format);
            ASSERT_NE(format, nullptr) << choice.format;
            choose(format);
            pressButton(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectProfile");
            // The profile panels belong to one format, so they are looked up with the format just
            // chosen.
            auto* profile = panelWithKey(w->getProfilePanels(format->getFormat().get()), choice.profile);
            ASSERT_NE(profile, nullptr) << choice.profile;
            choose(profile);
            pressButton(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectQuality");
            pressButton(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFilename");
            auto* edit = dynamic_cast<wxTextCtrl*>(w->getFilePage()->FindWindow("FileEdit"));
            ASSERT_NE(edit, nullptr);
            edit->SetValue(wx(target));
            pressButton(w, wxID_FORWARD);
            wizardDriven = true;
        });
        bool finishedShown = false;
        projecttest::DriveWhenModal<halv::CFinishedEncodingDialog> finished(
            [&](halv::CFinishedEncodingDialog* d) {
                finishedShown = true;
                if (screenshot) {
                    testsupport::saveScreenshot(d, PROJECT_SCREENSHOTS, screenshot);
                }
                // This button opens the folder, which is what the launcher's record is checked
                // for.
                pressButton(d, 6248);
            });
        wxWindow* button = m_frame->FindWindow("HalvernFooterPanel_EncodeButton");
        ASSERT_NE(button, nullptr);
        // Enabled by hand, so the press does not depend on the state the frame last gave the
        // button.
        button->Enable();
        pressButton(m_frame, wxXmlResource::GetXRCID("HalvernFooterPanel_EncodeButton"));
        testsupport::letToolkitWork(5);
        for (const auto& shown : answers.shown()) {
            ADD_FAILURE() << shown.caption << ": " << shown.message;
        }
        EXPECT_TRUE(wizardDriven);
        EXPECT_TRUE(finishedShown);
        // The window must take input again once the job is over.
        EXPECT_TRUE(m_frame->IsEnabled());
    }

    // A title through the editor panel's "New text" at the title's time,
    // its text made large enough to show in the frame.
    void addTitle()
    {
        m_frame->showTime(ShowFiles::kTitleStart, true);
        halv::CTrackListBoxSubtitleRow* row = m_frame->getTrackList()->getSubtitleRow();
        // The comparison is with the count before the click, so the row may already hold titles.
        // The new one is then taken from the end of the row.
        const int before = row->getItemCount();
        editorpaneltest::clickScreenButton(m_frame->getEditorPanel(),
                                           halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
        testsupport::letToolkitWork(3);
        ASSERT_EQ(row->getItemCount(), before + 1);
        const orvo::P<halv::CTrackListBoxSubtitleItem> title = row->getSubtitleAt(row->getItemCount() - 1);
        EXPECT_NEAR(title->getStart(), ShowFiles::kTitleStart, 0.01);
        const orvo::P<graphics::CGraphicElement> element = title->peekDocument()->getElement(0);
        auto* text = dynamic_cast<graphics::CGraphicText*>(element.get());
        ASSERT_NE(text, nullptr);
        text->setText("TITLE TITLE", true);
        element->setSize(graphics::CDoubleSize(300, 120));
        // Set after the size, so the centre holds for the final extent.
        element->setCenter(graphics::CDoublePoint(192, 108));
        // The document was changed behind the item's back, so the item has to drop what it drew
        // earlier, or the produced film could show the small original text.
        title->invalidateCache();
    }

    producetest::Launches m_launches;
};

TEST_F(ProduceEndToEnd, AShowWithMusicTransitionsMotionAndATitleBecomesAWmvFile)
{
    // Declared before the files that refer to it, so it is destroyed after them.
    testsupport::TempDir dir;
    const ShowFiles show(dir);
    // Asserted because the times checked below rest on it: fewer transitions would shorten the
    // show.
    ASSERT_EQ(show.transitions.size(), 3u);
    // First the show without its title, to compare with: the loads then
    // find nothing modified to ask about.
    const std::string plain = dir.file("plain.wmv");
    produceThroughTheWindow(show.writeProject("plain.bdkprj"), plain, nullptr, false);
    // Both records still hold the first job's entries. They are emptied so that the checks below
    // see the second job alone.
    m_launches.shell.clear();
    m_log->lines.clear();

    const std::string withTitle = dir.file("with title.wmv");
    produceThroughTheWindow(show.writeProject("titled.bdkprj"), withTitle, "produce_finished_dialog.png",
                            true);
    const double total = m_frame->getTrackList()->getTotalLength();

    // "Open the folder": the folder as file and as working folder.
    ASSERT_EQ(m_launches.shell.size(), 1u);
    // An entry lists the verb, the file and the working folder.
    EXPECT_EQ(m_launches.shell[0][0], "open");
    EXPECT_EQ(m_launches.shell[0][1], wxFileName(wx(withTitle)).GetPath());
    EXPECT_EQ(m_launches.shell[0][2], wxFileName(wx(withTitle)).GetPath());

    // The container and the catalogue's codecs.
    const std::string probe =
        run("ffprobe -v error -show_entries stream=codec_type,codec_name:format=format_name,duration -of "
            "default=nw=1 " +
            shellQuoted(withTitle));
    // The probe prints one key=value pair per line, so a simple search is enough. ASF is the
    // container format that WMV files use.
    EXPECT_NE(probe.find("format_name=asf"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=wmv2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
    // As many frames as the track list is long.
    const int frames = std::atoi(run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                     "stream=nb_read_frames -of csv=p=0 " +
                                     shellQuoted(withTitle))
                                     .c_str());
    // At 25 frames per second 19 s are 475 frames; one frame more or less is allowed.
    EXPECT_NEAR(frames / 25.0, total, 1.0 / 25) << frames;

    // The music is heard.
    const std::string sound =
        run("ffmpeg -v error -i " + shellQuoted(withTitle) + " -vn -ac 1 -ar 8000 -f s16le -");
    double sum = 0;
    for (std::size_t i = 0; i + 1 < sound.size(); i += 2) {
        // Samples are 16 bits, low byte first. The bytes are joined unsigned and then read as
        // signed: 0x18 and 0xFC make 0xFC18, which is -1000.
        const double sample = std::int16_t(std::uint8_t(sound[i]) | (std::uint8_t(sound[i + 1]) << 8));
        sum += sample * sample;
    }
    // Checked before the division below, since without sound the number of samples would be 0.
    ASSERT_GT(sound.size(), 2u);
    EXPECT_GT(std::sqrt(sum / double(sound.size() / 2)), 300.0);

    // Pictures of 4 s at 0, 5, 10 and 15 s, the transitions between them.
    ASSERT_NEAR(total, 19.0, 1e-6);
    // 2.0 s lies in the first picture (0 to 4), 4.5 s in the middle of the transition (4 to 5) and
    // 8.5 s in the second picture (5 to 9). A transition that did nothing would equal one of its
    // neighbours.
    const Picture first = frameAt(withTitle, 2.0);
    const Picture transition = frameAt(withTitle, 4.5);
    const Picture second = frameAt(withTitle, 8.5);
    // Guards the comparisons against a film that could not be decoded.
    ASSERT_GT(first.width, 0);
    EXPECT_GT(differingShare(transition, first), 0.05);
    EXPECT_GT(differingShare(transition, second), 0.05);
    // Both times lie in the third picture, from 10 to 14 s, so the difference comes from the slow
    // zoom.
    EXPECT_GT(differingShare(frameAt(withTitle, 11.0), frameAt(withTitle, 12.0)), 0.01);

    // The log: the profile's lines in order, no key.
    const orvo::P<halv::profile::IMediaFormats> formats = halv::getApp()->getMediaFormats();
    std::string key;
    for (int i = 0; i < formats->getFormatCount(); ++i) {
        key += formats->getFormat(i)->getParameters()->getString("portaluploaderkey", "");
    }
    // The search goes on from the line after the last match, so the second "   Bitrate=" must come
    // after "Audioprofile:" and cannot be met by the video's line.
    std::size_t next = 0;
    const std::vector<wxString>& lines = m_log->lines;
    for (const char* expected :
         {"Selectedprofile", "WMV video for computers and tablets", "IMediaFormat::mf_wmv",
          "Videoprofile:", "   Bitrate=", "Audioprofile:", "   Bitrate="}) {
        while (next < lines.size() && !lines[next].StartsWith(expected)) {
            ++next;
        }
        EXPECT_LT(next, lines.size()) << "missing in order: " << expected;
        // Steps past the match. When a line was missing, the index is already at the end, so the
        // lines expected after it are reported as missing too.
        ++next;
    }
    for (const wxString& line : lines) {
        EXPECT_FALSE(line.Contains("portaluploaderkey"));
        if (!key.empty()) {
            EXPECT_FALSE(line.Contains(wx(key)));
        }
        EXPECT_FALSE(line.StartsWith("Exception:")) << line;
    }

    // The same show without its title differs at the title's time only.
    const double titleTime = ShowFiles::kTitleStart + 0.8;
    const double titled = differingShare(frameAt(withTitle, titleTime), frameAt(plain, titleTime));
    // Both films use the same pictures and the same drawn transitions, so before the title their
    // frames should agree except for a trace of coding noise.
    const double untitled = differingShare(frameAt(withTitle, 2.0), frameAt(plain, 2.0));
    std::printf("differing at the title's time %.5f, before it %.5f\n", titled, untitled);
    EXPECT_GT(titled, 0.001);
    EXPECT_LT(untitled, 0.0005);
}

TEST_F(ProduceEndToEnd, TheFullHdProfileGivesA1920By1080FileAndIsProposedAgain)
{
    testsupport::TempDir dir;
    const ShowFiles show(dir);
    const std::string target = dir.file("full hd.wmv");
    // A single picture keeps the large encode short: 4 s and no transition.
    produceThroughTheWindow(show.writeProject("short.bdkprj", 1), target, nullptr, false, kFullHd, 1);

    const std::string size =
        run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x " +
            shellQuoted(target));
    // The line break is part of what the tool prints.
    EXPECT_EQ(size, "1920x1080\n");
    EXPECT_EQ(halv::getApp()->getLastSelectedProfile(), "halv.profile.wmv.hd1080");

    // The next produce proposes the same format and profile.
    bool proposed = false;
    // Nothing is chosen in this run: the pages are only walked through, so the format and profile
    // found are those the wizard proposes. The finished dialog gets no driver, as this run is not
    // taken to a file.
    projecttest::DriveWhenModal<halv::CEncodeWizard> wizard([&](halv::CEncodeWizard* w) {
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
        ASSERT_TRUE(w->getSelectedFormat());
        EXPECT_EQ(w->getSelectedFormat()->getTextId(), kFullHd.format);
        pressButton(w, wxID_FORWARD);
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectProfile");
        pressButton(w, wxID_FORWARD);
        // Read after leaving the profile page, with the page's own preselection accepted as it
        // stood.
        ASSERT_TRUE(w->getSelectedProfile());
        EXPECT_EQ(w->getSelectedProfile()->getTextId(), kFullHd.profile);
        proposed = true;
    });
    pressButton(m_frame, wxXmlResource::GetXRCID("HalvernFooterPanel_EncodeButton"));
    testsupport::letToolkitWork(5);
    EXPECT_TRUE(proposed);
    EXPECT_TRUE(m_frame->IsEnabled());
}

// What the disc writer was handed, and the job folder's files at that time.
struct DiscWrite {
    // Filled while the writer is being called. The file names are copied, because the folder is
    // deleted when the job ends; the content is held by a counted pointer and can be examined
    // afterwards.
    int calls = 0;
    orvo::P<yrk::discmenuxml::CContent> content;
    wxFileName jobFolder;
    std::vector<wxString> zips;
    std::vector<wxString> pngs;
};

// Starts each test with a three-picture project already loaded, so a test only states the disc
// answers and looks at what the writer received.
class DiscEndToEnd : public ProduceEndToEnd {
protected:
    // The produce button with the wizard's disc answers; the writer's view
    // is recorded before the program's own writer runs.
    DiscWrite produceDisc(const halv::CEncodeWizard::DiscAnswers& disc, const char* buttonShot = nullptr)
    {
        DiscWrite written;
        // Restored before `written` goes: a later run must not wrap this one.
        const CSlideshowHalvernFrame::ProduceServices original = m_frame->getProduceServices();
        // A copy in which two services are replaced; the others stay as the frame had them.
        CSlideshowHalvernFrame::ProduceServices services = original;
        // Fills in the answers without showing the wizard. Returning true stands for a wizard that
        // was finished and not cancelled.
        services.runWizard = [disc](halv::CEncodeWizard& wizard) {
            wizard.setDiscAnswers(disc);
            return true;
        };
        // Taken by value before the member is overwritten, so the wrapper calls the former writer
        // and not itself.
        const auto writer = services.writeDisc;
        services.writeDisc = [&, writer](wxWindow* parent, const CSlideshowHalvernFrame::DiscJob& job) {
            ++written.calls;
            written.content = job.content;
            written.jobFolder = job.jobFolder;
            EXPECT_EQ(job.label, disc.label);
            EXPECT_EQ(job.bluRay, disc.bluRay);
            // The folder is read here, at the start of the call, since its files are gone when the
            // job returns. If it cannot be opened, both lists stay empty and the tests' counts
            // fail.
            wxDir dir(job.jobFolder.GetFullPath());
            wxString name;
            for (bool more = dir.IsOpened() && dir.GetFirst(&name); more; more = dir.GetNext(&name)) {
                // Matches names of 21 characters: the 6 of "tovrin", 8 that vary and the 7 of
                // "tmp.zip" or "tmp.png". Other files in the folder are not counted.
                const bool unique = name.StartsWith("tovrin") && name.length() == 6 + 8 + 7;
                if (unique && name.EndsWith("tmp.zip")) {
                    written.zips.push_back(name);
                } else if (unique && name.EndsWith("tmp.png")) {
                    written.pngs.push_back(name);
                }
            }
            // A disc without a menu has no page to draw. The pictures are made before the writer
            // runs, while the files the content refers to are at hand.
            if (buttonShot && written.content->getMenu()->getPages()->getPageCount() > 0) {
                saveMenuScreenshots(*written.content, buttonShot);
            }
            writer(parent, job);
        };
        m_frame->setProduceServices(services);
        wxWindow* button = m_frame->FindWindow("HalvernFooterPanel_EncodeButton");
        // EXPECT with a separate test of the pointer, because an ASSERT returns without a value
        // and cannot be used in a function that returns one.
        EXPECT_NE(button, nullptr);
        if (button) {
            button->Enable();
            pressButton(m_frame, wxXmlResource::GetXRCID("HalvernFooterPanel_EncodeButton"));
        }
        testsupport::letToolkitWork(5);
        // Put back before the result is returned, since the wrapper holds references to this
        // call's locals.
        m_frame->setProduceServices(original);
        EXPECT_EQ(written.calls, 1);
        EXPECT_TRUE(m_frame->IsEnabled());
        EXPECT_TRUE(written.jobFolder.IsOk());
        // The job has to remove its folder, whichever kind of disc was made.
        EXPECT_FALSE(wxDirExists(written.jobFolder.GetFullPath()));
        for (const wxString& line : m_log->lines) {
            EXPECT_FALSE(line.Contains("Exception:")) << line;
        }
        return written;
    }

    // The menu page as the disc shows it: the main page the menu producer
    // builds, drawn at the menu size, with the focused button's highlight
    // picture over it; and that picture alone.
    static void saveMenuScreenshots(const yrk::discmenuxml::CContent& content, const char* buttonShot)
    {
        namespace xml = yrk::discmenuxml;
        // Needs a content with at least one page, one button and one infile; the caller has
        // checked the page count.
        const orvo::P<xml::CPage> node = content.getMenu()->getPages()->getPage(0);
        const int width = content.getDisplaySettings()->getWidth();
        const int height = content.getDisplaySettings()->getHeight();
        const orvo::P<vantel::infilexml::CInfile> show = content.getInfiles()->getInfile(0)->getInfile();
        // The page's drawing is not part of the content handed to the writer, so it is built again
        // from the show's own video and audio descriptions.
        const auto producer = orvo::createObject<halv::CMenuContentProducer>(
            true, false, false, true, show->writeVideoText(), show->writeAudioText(), wxFileName(),
            "Summer 2024");
        const orvo::P<tovrin::data::CProject> project = producer->buildProject();
        const orvo::P<graphics::CGraphicDocument> page = project->getPage(0)->getDocument();
        const graphics::CDoubleRect box = page->getContentBox();
        wxBitmap bitmap(width, height, 32);
        const orvo::P<xml::CButton> focused = node->getButton(0);
        // The source is stored as a file URL and has to become a path before it can be loaded. If
        // that fails, the image is not OK and the steps that use it are left out.
        const wxImage hover(
            wxFileName::URLToFileName(wxutil::toWxString(focused->getState(0)->getSrc())).GetFullPath(),
            wxBITMAP_TYPE_PNG);
        {
            // The inner block ends the drawing context, and with it its hold on the bitmap, before
            // the bitmap is converted to an image.
            graphics::CMemoryEffectDC dc(bitmap);
            // A new bitmap has undefined contents, so it is cleared before the page is painted.
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            graphics::CMatrixStack stack;
            // The two matrices together bring the corner of the content box to 0, 0 and stretch
            // the box to the bitmap. For a bitmap 1050 wide and a box 525 wide the horizontal
            // factor is 2.
            stack.push(graphics::CTransformMatrix::scaling(width / box.width, height / box.height));
            stack.push(graphics::CTransformMatrix::translation(-box.x, -box.y));
            graphics::CPaintContext context(&dc, page.get());
            context.matrix = stack.getMatrix();
            context.targetRect = graphics::CDoubleRect(0, 0, width, height);
            context.visibleRect = context.targetRect;
            context.unitMode = graphics::CPaintContext::kUnitModePixels;
            page->paintInRect(context, box);
            if (hover.IsOk()) {
                // Button positions are fractions of the page: 0.25 of 1050 pixels gives 262, the
                // fraction being cut off. The highlight is drawn with its transparency, so the
                // page shows through.
                dc.DrawBitmap(wxBitmap(hover), int(focused->getX() * width), int(focused->getY() * height),
                              true);
            }
        }
        saveImage(bitmap.ConvertToImage(), "disc_menu_page.png");
        if (hover.IsOk()) {
            saveImage(hover, buttonShot);
        }
    }

    static void saveImage(const wxImage& image, const char* name)
    {
        // Creates missing parent folders as well and accepts a folder that already exists.
        wxFileName::Mkdir(PROJECT_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(image.SaveFile(wxString(PROJECT_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG));
    }

    static std::vector<std::string> infileIds(const yrk::discmenuxml::CContent& content)
    {
        // Keeps the order of the content, because the tests check ids by position.
        std::vector<std::string> ids;
        for (int i = 0; i < content.getInfiles()->getInfileCount(); ++i) {
            ids.push_back(
                std::string(wxutil::toWxString(content.getInfiles()->getInfile(i)->getId()).utf8_str()));
        }
        return ids;
    }

    void SetUp() override
    {
        // The base class creates the frame that the load below needs. The aspect ratio is set
        // before the project is loaded.
        ProduceEndToEnd::SetUp();
        halv::getApp()->setAspectRatio(1);
        loadProject(m_show.writeProject("disc.bdkprj", 3), 3);
    }

    // Declared before the files: members are built in this order, and the files are written into
    // the folder by their constructor.
    testsupport::TempDir m_dir;
    ShowFiles m_show{m_dir};
};

TEST_F(DiscEndToEnd, AStandardDefinitionMenu)
{
    namespace xml = yrk::discmenuxml;
    halv::CEncodeWizard::DiscAnswers disc;
    disc.dvd = true;
    disc.label = "Summer 2024";
    disc.pal = true;
    disc.addMenu = true;
    const DiscWrite written = produceDisc(disc, "disc_menu_button0.png");
    ASSERT_TRUE(written.content);
    const auto display = written.content->getDisplaySettings();
    EXPECT_EQ(display->getFormat(), xml::kDvd);
    EXPECT_EQ(display->getAspect(), xml::kAspect169);
    EXPECT_EQ(display->getDisplayFormat(), xml::kPal);
    EXPECT_EQ(display->getWidth(), 1050);
    EXPECT_EQ(display->getHeight(), 576);
    const std::vector<std::string> ids = infileIds(*written.content);
    ASSERT_EQ(ids.size(), 3u);
    // A search limited to position 0 tests for the prefix, so what follows "movie" is left open.
    EXPECT_EQ(ids[0].rfind("movie", 0), 0u) << ids[0];
    EXPECT_EQ(ids[1], "mainpage");
    EXPECT_EQ(ids[2], "mainpage_hover");

    ASSERT_EQ(written.content->getMenu()->getPages()->getPageCount(), 1);
    const orvo::P<xml::CPage> page = written.content->getMenu()->getPages()->getPage(0);
    ASSERT_EQ(page->getButtonCount(), 2);
    // The first button plays the one film, the second plays all of them.
    const xml::ActionType actions[] = {xml::kActionPlay, xml::kActionPlayAll};
    for (int i = 0; i < 2; ++i) {
        const orvo::P<xml::CButton> button = page->getButton(i);
        EXPECT_EQ(wxutil::toWxString(button->getId()), wxString::Format("mainpage.button%d", i));
        ASSERT_EQ(button->getActionCount(xml::CButton::kOnSelect), 1);
        EXPECT_EQ(button->getAction(xml::CButton::kOnSelect, 0)->getType(), actions[i]);
        // The other button is reached in some direction.
        bool reaches = false;
        // Walks the four direction lists by their numeric values, so the enumerators from left to
        // down must follow one another without other lists in between.
        for (int list = xml::CButton::kOnLeft; list <= xml::CButton::kOnDown; ++list) {
            const auto which = static_cast<xml::CButton::ActionList>(list);
            for (int a = 0; a < button->getActionCount(which); ++a) {
                const orvo::P<xml::CAction> action = button->getAction(which, a);
                EXPECT_EQ(action->getType(), xml::kActionSelect);
                // 1 - i names the other button: 1 for button 0 and 0 for button 1. One direction
                // that leads there is enough, but each action in these lists must be a selection.
                reaches = reaches || wxutil::toWxString(action->getTarget()) ==
                                         wxString::Format("mainpage.button%d", 1 - i);
            }
        }
        EXPECT_TRUE(reaches) << i;
    }
    // Counts the used entries among the first three, as a highlight without any colour could not
    // be seen. On the Blu-ray page of the next test the same entries are all 0.
    int colours = 0;
    for (int i = 0; i < 3; ++i) {
        colours += page->getPalette()->getEntry(i) != 0 ? 1 : 0;
    }
    EXPECT_GE(colours, 1);
    EXPECT_EQ(written.zips.size(), 1u);
    EXPECT_EQ(written.pngs.size(), 2u);
}

TEST_F(DiscEndToEnd, ABluRayMenuAt720AndADiscWithoutMenu)
{
    namespace xml = yrk::discmenuxml;
    halv::CEncodeWizard::DiscAnswers disc;
    disc.bluRay = true;
    disc.profileFormat = true;
    disc.label = "Summer 2024";
    disc.pal = true;
    disc.addMenu = true;
    // No screenshot name is passed, so nothing is drawn for this disc.
    const DiscWrite hd = produceDisc(disc);
    ASSERT_TRUE(hd.content);
    EXPECT_EQ(hd.content->getDisplaySettings()->getFormat(), xml::kBluray);
    EXPECT_EQ(hd.content->getDisplaySettings()->getWidth(), 1280);
    EXPECT_EQ(hd.content->getDisplaySettings()->getHeight(), 720);
    const std::vector<std::string> ids = infileIds(*hd.content);
    // One fewer than on the DVD: here the highlight is not an infile of its own, though two
    // pictures still lie in the job folder.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], "mainpage");
    const orvo::P<xml::CPage> page = hd.content->getMenu()->getPages()->getPage(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page->getPalette()->getEntry(i), 0u);
    }
    EXPECT_EQ(hd.pngs.size(), 2u);

    // The same answers are used again, with only the kind of disc and the menu changed; the label
    // and the television standard stay as they were.
    disc.bluRay = false;
    disc.dvd = true;
    disc.addMenu = false;
    const DiscWrite plain = produceDisc(disc);
    ASSERT_TRUE(plain.content);
    // Without a menu the film is the only infile and has a fixed id, instead of one that starts
    // with "movie".
    EXPECT_EQ(infileIds(*plain.content), std::vector<std::string>{"slideshow"});
    EXPECT_EQ(plain.content->getMenu()->getPages()->getPageCount(), 0);
    EXPECT_TRUE(plain.zips.empty());
    EXPECT_TRUE(plain.pngs.empty());
}

} // namespace
