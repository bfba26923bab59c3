// The produce command end to end in the real window under Xvfb: a project of
// four large JPEGs with music, random transitions, a slow zoom, the global
// fade is loaded with the Load command, gets a title through the editor
// panel's "New text", is produced through the footer's button, the encode
// wizard and the finished dialog into a WMV file, and the file is checked
// with the ffmpeg tools.

#include "PictureFixtures.h"
#include "ProduceTestSupport.h"
#include "ScreenButtons.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/BrindeckFrame.h"
#include "halv/EncodeWizard.h"
#include "halv/FinishedEncodingDialog.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/VideoEditorPanel.h"
#include "halv/XmlWriter.h"
#include "halv/profile/MediaFormats.h"
#include "wxutil/LogManager.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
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

wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

using FileDialogs = projecttest::OneFileAnswer;

// The standard output of a command (paths in it are the test's own).
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

std::string shellQuoted(const std::string& path)
{
    return "'" + path + "'";
}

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
    std::sscanf(size.c_str(), "%dx%d", &picture.width, &picture.height);
    picture.rgb = run("ffmpeg -v error -i " + shellQuoted(file) + " -ss " + std::to_string(seconds) +
                      " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    return picture;
}

// The share of pixels where some channel differs by more than 40.
double differingShare(const Picture& a, const Picture& b)
{
    if (a.rgb.empty() || a.rgb.size() != b.rgb.size()) {
        return -1;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(std::uint8_t(a.rgb[i + c])) - int(std::uint8_t(b.rgb[i + c]))) > 40) {
                ++differing;
                break;
            }
        }
    }
    return double(differing) / double(a.rgb.size() / 3);
}

// Four 3000 x 2000 JPEGs of their own colour with a checker that moves under
// the zoom, 20 s of music, and the project over them.
struct ShowFiles {
    explicit ShowFiles(const testsupport::TempDir& dir) : folder(dir)
    {
        const fixtures::Bgra colours[] = {
            {40, 60, 220, 255}, {220, 80, 40, 255}, {60, 200, 60, 255}, {200, 200, 40, 255}};
        for (int i = 0; i < 4; ++i) {
            const std::string path = dir.file("picture" + std::to_string(i) + ".jpg");
            const fixtures::Bgra base = colours[i];
            fixtures::writeJpeg(path, 3000, 2000, [base](int x, int y) {
                const bool dark = ((x / 125) + (y / 125)) % 2 == 0;
                const int shade = dark ? 70 : 0;
                return fixtures::Bgra{std::uint8_t(std::max(0, base.b - shade)),
                                      std::uint8_t(std::max(0, base.g - shade)),
                                      std::uint8_t(std::max(0, base.r - shade)), 255};
            });
            pictures.push_back(path);
        }
        music = dir.file("music.mp3");
        run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=20 -ac 2 -ar 44100 -c:a libmp3lame "
            "-b:a 128k " +
            shellQuoted(music));

        // Random transitions from the installed set, drawn with a fixed seed.
        const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
        std::vector<wxString> installed;
        for (int i = 0; i < plugins->getAnimationCount(); ++i) {
            const orvo::P<halv::CPluginItem> item = plugins->getAnimation(i);
            if (dynamic_cast<halv::CAnimationItem*>(item.get()) && item->getSpecialUse() == 0) {
                installed.push_back(item->getTextId());
            }
        }
        std::mt19937 random(37);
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
        for (const wxString& id : transitions) {
            random.Add(id);
        }
        writer.writeSettingList("randomplugins", random);
        writer.setTitle("Four");
        for (std::size_t i = 0; i < count && i < pictures.size(); ++i) {
            writer.addPicture(wx(pictures[i]), 4, 0, true, nullptr);
            if (i + 1 < count && i < transitions.size()) {
                writer.addTransition(transitions[i], 1, true, false);
            }
        }
        writer.addMusic(wx(music), 20);
        const std::string path = folder.file(name);
        const wxString document = writer.getDocumentText();
        const wxScopedCharBuffer text = document.utf8_str();
        std::ofstream(path, std::ios::binary) << std::string(text.data(), text.length());
        return path;
    }

    static constexpr double kTitleStart = 5.6;
    const testsupport::TempDir& folder;
    std::vector<std::string> pictures;
    std::string music;
    std::vector<wxString> transitions;
};

void pressButton(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    testsupport::letToolkitWork(3);
}

wxString pageName(halv::CEncodeWizard* wizard)
{
    auto* page = dynamic_cast<halv::CXrcHelpWizardPage*>(wizard->GetCurrentPage());
    return page ? page->getPageText() : wxString();
}

// The choice of the panel, as a click on its radio button makes it.
void choose(halv::CEncodeWizard::CProfileFormatSelectionPanel* panel)
{
    wxRadioButton* radio = panel->getRadioButton();
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    radio->ProcessWindowEvent(event);
    wxTheApp->ProcessPendingEvents();
}

halv::CEncodeWizard::CProfileFormatSelectionPanel*
panelWithKey(const std::vector<halv::CEncodeWizard::CProfileFormatSelectionPanel*>& panels, const char* key)
{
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
        halv::getApp()->setLastSelectedProfile(wxString());
        ProduceFrameTest::SetUp();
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
        FileDialogs dialogs;
        dialogs.answer = wx(project);
        wxCommandEvent load(wxEVT_MENU, CBrindeckFrame::kLoadProjectId);
        load.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(load);
        for (int round = 0; round < 300 && m_frame->getTrackList()->getResolver()->getPendingCount() > 0;
             ++round) {
            testsupport::letToolkitWork(2);
        }
        for (const auto& shown : answers.shown()) {
            ADD_FAILURE() << shown.caption << ": " << shown.message;
        }
        ASSERT_EQ(m_frame->getTrackList()->getPictureCount(), pictures);
        if (withTitle) {
            addTitle();
        }

        m_launches.install(m_frame);

        bool wizardDriven = false;
        projecttest::DriveWhenModal<halv::CEncodeWizard> wizard([&](halv::CEncodeWizard* w) {
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
            auto* format = panelWithKey(w->getFormatPanels(), choice.format);
            ASSERT_NE(format, nullptr) << choice.format;
            choose(format);
            pressButton(w, wxID_FORWARD);
            ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectProfile");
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
                pressButton(d, 6248);
            });
        wxWindow* button = m_frame->FindWindow("HalvernFooterPanel_EncodeButton");
        ASSERT_NE(button, nullptr);
        button->Enable();
        pressButton(m_frame, wxXmlResource::GetXRCID("HalvernFooterPanel_EncodeButton"));
        testsupport::letToolkitWork(5);
        for (const auto& shown : answers.shown()) {
            ADD_FAILURE() << shown.caption << ": " << shown.message;
        }
        EXPECT_TRUE(wizardDriven);
        EXPECT_TRUE(finishedShown);
        EXPECT_TRUE(m_frame->IsEnabled());
    }

    // A title through the editor panel's "New text" at the title's time,
    // its text made large enough to show in the frame.
    void addTitle()
    {
        m_frame->showTime(ShowFiles::kTitleStart, true);
        halv::CTrackListBoxSubtitleRow* row = m_frame->getTrackList()->getSubtitleRow();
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
        element->setCenter(graphics::CDoublePoint(192, 108));
        title->invalidateCache();
    }

    producetest::Launches m_launches;
};

TEST_F(ProduceEndToEnd, AShowWithMusicTransitionsMotionAndATitleBecomesAWmvFile)
{
    testsupport::TempDir dir;
    const ShowFiles show(dir);
    ASSERT_EQ(show.transitions.size(), 3u);
    // First the show without its title, to compare with: the loads then
    // find nothing modified to ask about.
    const std::string plain = dir.file("plain.wmv");
    produceThroughTheWindow(show.writeProject("plain.bdkprj"), plain, nullptr, false);
    m_launches.shell.clear();
    m_log->lines.clear();

    const std::string withTitle = dir.file("with title.wmv");
    produceThroughTheWindow(show.writeProject("titled.bdkprj"), withTitle, "produce_finished_dialog.png",
                            true);
    const double total = m_frame->getTrackList()->getTotalLength();

    // "Open the folder": the folder as file and as working folder.
    ASSERT_EQ(m_launches.shell.size(), 1u);
    EXPECT_EQ(m_launches.shell[0][0], "open");
    EXPECT_EQ(m_launches.shell[0][1], wxFileName(wx(withTitle)).GetPath());
    EXPECT_EQ(m_launches.shell[0][2], wxFileName(wx(withTitle)).GetPath());

    // The container and the catalogue's codecs.
    const std::string probe =
        run("ffprobe -v error -show_entries stream=codec_type,codec_name:format=format_name,duration -of "
            "default=nw=1 " +
            shellQuoted(withTitle));
    EXPECT_NE(probe.find("format_name=asf"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=wmv2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
    // As many frames as the track list is long.
    const int frames = std::atoi(run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                     "stream=nb_read_frames -of csv=p=0 " +
                                     shellQuoted(withTitle))
                                     .c_str());
    EXPECT_NEAR(frames / 25.0, total, 1.0 / 25) << frames;

    // The music is heard.
    const std::string sound =
        run("ffmpeg -v error -i " + shellQuoted(withTitle) + " -vn -ac 1 -ar 8000 -f s16le -");
    double sum = 0;
    for (std::size_t i = 0; i + 1 < sound.size(); i += 2) {
        const double sample = std::int16_t(std::uint8_t(sound[i]) | (std::uint8_t(sound[i + 1]) << 8));
        sum += sample * sample;
    }
    ASSERT_GT(sound.size(), 2u);
    EXPECT_GT(std::sqrt(sum / double(sound.size() / 2)), 300.0);

    // Pictures of 4 s at 0, 5, 10 and 15 s, the transitions between them.
    ASSERT_NEAR(total, 19.0, 1e-6);
    const Picture first = frameAt(withTitle, 2.0);
    const Picture transition = frameAt(withTitle, 4.5);
    const Picture second = frameAt(withTitle, 8.5);
    ASSERT_GT(first.width, 0);
    EXPECT_GT(differingShare(transition, first), 0.05);
    EXPECT_GT(differingShare(transition, second), 0.05);
    EXPECT_GT(differingShare(frameAt(withTitle, 11.0), frameAt(withTitle, 12.0)), 0.01);

    // The log: the profile's lines in order, no key.
    const orvo::P<halv::profile::IMediaFormats> formats = halv::getApp()->getMediaFormats();
    std::string key;
    for (int i = 0; i < formats->getFormatCount(); ++i) {
        key += formats->getFormat(i)->getParameters()->getString("portaluploaderkey", "");
    }
    std::size_t next = 0;
    const std::vector<wxString>& lines = m_log->lines;
    for (const char* expected :
         {"Selectedprofile", "WMV video for computers and tablets", "IMediaFormat::mf_wmv",
          "Videoprofile:", "   Bitrate=", "Audioprofile:", "   Bitrate="}) {
        while (next < lines.size() && !lines[next].StartsWith(expected)) {
            ++next;
        }
        EXPECT_LT(next, lines.size()) << "missing in order: " << expected;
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
    produceThroughTheWindow(show.writeProject("short.bdkprj", 1), target, nullptr, false, kFullHd, 1);

    const std::string size =
        run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x " +
            shellQuoted(target));
    EXPECT_EQ(size, "1920x1080\n");
    EXPECT_EQ(halv::getApp()->getLastSelectedProfile(), "halv.profile.wmv.hd1080");

    // The next produce proposes the same format and profile.
    bool proposed = false;
    projecttest::DriveWhenModal<halv::CEncodeWizard> wizard([&](halv::CEncodeWizard* w) {
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectFormat");
        ASSERT_TRUE(w->getSelectedFormat());
        EXPECT_EQ(w->getSelectedFormat()->getTextId(), kFullHd.format);
        pressButton(w, wxID_FORWARD);
        ASSERT_EQ(pageName(w), "halv.EncodeWizard.SelectProfile");
        pressButton(w, wxID_FORWARD);
        ASSERT_TRUE(w->getSelectedProfile());
        EXPECT_EQ(w->getSelectedProfile()->getTextId(), kFullHd.profile);
        proposed = true;
    });
    pressButton(m_frame, wxXmlResource::GetXRCID("HalvernFooterPanel_EncodeButton"));
    testsupport::letToolkitWork(5);
    EXPECT_TRUE(proposed);
    EXPECT_TRUE(m_frame->IsEnabled());
}

} // namespace
