// The music dialog from the built XRC in a real window: rows in and out of a
// music manager, the list commands, the add worker behind its status frame,
// drops and the player.

#include "DialogTestEnvironment.h"

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/HalvernApp.h"
#include "halv/MediaSystem.h"
#include "halv/MusicManager.h"
#include "halv/SelectMusicDialog.h"
#include "halv/SlideDuration.h"
#include "orvo/Random.h"

#include "PlayerFakes.h"
#include "SoundFiles.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using halv::CMusicItem;
using halv::CMusicManager;
using halv::CSlideshowSelectMusicDialog;
using projecttest::DriveWhenModal;

wxString wx(const std::filesystem::path& path)
{
    // FromUTF8 expects the path's narrow form to be UTF-8.
    return wxString::FromUTF8(path.string());
}

// The path is only text, and no such file is created. Tests that need real sound use writeSong.
orvo::P<CMusicItem> item(const wxString& title, double seconds)
{
    return orvo::createObject<CMusicItem>(title, "/music/" + title + ".mp3", seconds);
}

orvo::P<CMusicManager> managerOf(const std::vector<orvo::P<CMusicItem>>& items)
{
    orvo::P<CMusicManager> manager = halv::createMusicManager();
    for (const auto& i : items) {
        manager->addItem(i);
    }
    return manager;
}

std::vector<wxString> titles(const CMusicManager& manager)
{
    std::vector<wxString> out;
    for (std::int32_t i = 0; i < manager.getCount(); ++i) {
        out.push_back(manager.getItem(i)->getTitle());
    }
    return out;
}

std::vector<wxString> rowTitles(const halv::CSelectMusicDialog& dialog)
{
    std::vector<wxString> out;
    for (long row = 0; row < dialog.getTrackList()->GetItemCount(); ++row) {
        out.push_back(dialog.getTrackList()->GetItemText(row, 0));
    }
    return out;
}

// Rows are gathered in ascending order, so tests can compare the result with a plain list.
std::vector<long> selectedRows(const halv::CSelectMusicDialog& dialog)
{
    std::vector<long> out;
    for (long row = 0; row < dialog.getTrackList()->GetItemCount(); ++row) {
        if (dialog.getTrackList()->GetItemState(row, wxLIST_STATE_SELECTED)) {
            out.push_back(row);
        }
    }
    return out;
}

// The list allows several selected rows, so the old selection is cleared first.
void selectOnly(halv::CSelectMusicDialog& dialog, std::vector<long> rows)
{
    dialog.deselectAll();
    for (long row : rows) {
        dialog.getTrackList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

// Update handlers normally run when the toolkit is idle. Running them here makes IsEnabled reflect
// the list as it is now.
bool enabled(wxWindow* dialog, const char* name)
{
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return dialog->FindWindow(name)->IsEnabled();
}

// Answers the application's open dialog with fixed paths.
class FixedFileDialog : public halv::IAlternativeFileDialog {
public:
    // Registers itself with the application for as long as it lives. The destructor clears the
    // slot without restoring an earlier entry, so two of these should not overlap.
    explicit FixedFileDialog(wxArrayString paths) : m_paths(std::move(paths))
    {
        halv::getApp()->setAlternativeFileDialog(this);
    }
    ~FixedFileDialog() override { halv::getApp()->setAlternativeFileDialog(nullptr); }
    wxArrayString showOpenFileDialog(wxWindow*, const wxString& title, const wxString&,
                                     const wxString& wildcard, bool multiple, int,
                                     const wxString& kind) override
    {
        // Order matters to the test that reads it: title, wildcard, kind.
        seen = {title, wildcard, kind};
        seenMultiple = multiple;
        return m_paths;
    }
    std::vector<wxString> seen;
    bool seenMultiple = false;

private:
    wxArrayString m_paths;
};

// Gives each test a new dialog and temporary folder. The dialog is ended with Destroy, the
// toolkit's way to delete a top-level window once its pending events are done.
class SelectMusicDialog : public ::testing::Test {
protected:
    void SetUp() override { m_dialog = new CSlideshowSelectMusicDialog(nullptr); }
    void TearDown() override { m_dialog->Destroy(); }

    // The name may contain a folder, which has to exist already, as with "album/track10.wav".
    wxString writeSong(const char* name, double seconds)
    {
        const wxString path = wx(m_dir.path() / name);
        vantel::test::writeWav(std::string(path.utf8_str()), vantel::test::tone(22050, 1, seconds, 440, 0.3));
        return path;
    }

    testsupport::TempDir m_dir;
    CSlideshowSelectMusicDialog* m_dialog = nullptr;
};

TEST_F(SelectMusicDialog, AnEmptyManagerOpensWithoutRowsAndOkKeepsItEmpty)
{
    const orvo::P<CMusicManager> manager = halv::createMusicManager();
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    // Both flags start as the opposite of what is expected, so the test fails if the lambda never
    // runs.
    bool checked = true;
    bool adjustEnabled = true;
    DriveWhenModal<CSlideshowSelectMusicDialog> drive(
        [&](CSlideshowSelectMusicDialog* dialog) {
            checked = dynamic_cast<wxCheckBox*>(dialog->FindWindow("EnableMusicCheckBox"))->GetValue();
            adjustEnabled = enabled(dialog, "AdjustToSlideshowButton");
            EXPECT_TRUE(selectedRows(*dialog).empty());
            projecttest::click(dialog, "OKButton");
        },
        wxID_CANCEL);
    EXPECT_TRUE(m_dialog->runForSlideshow(*manager, settings, 0, 3));
    EXPECT_FALSE(checked);
    EXPECT_FALSE(adjustEnabled);
    EXPECT_EQ(manager->getCount(), 0);
}

TEST_F(SelectMusicDialog, RowsShowWholeSecondsAndKeepTheExactLength)
{
    const orvo::P<CMusicManager> manager = managerOf({item("A", 95.7), item("B", 61)});
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    DriveWhenModal<CSlideshowSelectMusicDialog> drive(
        [&](CSlideshowSelectMusicDialog* dialog) {
            // 95.7 seconds are cut to 95, which is one minute and 35 seconds; rounding would show
            // 01:36.
            EXPECT_EQ(dialog->getTrackList()->GetItemText(0, 1), "01:35");
            EXPECT_EQ(dialog->getTrackList()->GetItemText(0, 2), "/music/A.mp3");
            // fillRows selects the last of the two rows.
            EXPECT_EQ(selectedRows(*dialog), std::vector<long>{1});
            EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog->FindWindow("EnableMusicCheckBox"))->GetValue());
            EXPECT_FALSE(dialog->FindWindow("CheckboxPanel")->IsShown());
            testsupport::saveWindowGrab(dialog, "select-music-dialog.png");
            projecttest::click(dialog, "OKButton");
        },
        wxID_CANCEL);
    ASSERT_TRUE(m_dialog->runForSlideshow(*manager, settings, 0, 3));
    ASSERT_EQ(manager->getCount(), 2);
    // The fraction survives the trip through the list because it comes from the stored length and
    // not from the shown text.
    EXPECT_DOUBLE_EQ(manager->getItem(0)->getDuration(), 95.7);
    // The item made for comparison has a different length on purpose, as only the path counts for
    // its URI.
    EXPECT_EQ(manager->getItem(0)->getUriText(), item("A", 1)->getUriText());
}

TEST_F(SelectMusicDialog, CancelLeavesTheManagerAsItWas)
{
    const orvo::P<CMusicManager> manager = managerOf({item("A", 10), item("B", 20)});
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    // The row is removed from the list but OK is not pressed, so run returns false without
    // reaching copyRowsTo.
    DriveWhenModal<CSlideshowSelectMusicDialog> drive(
        [&](CSlideshowSelectMusicDialog* dialog) {
            selectOnly(*dialog, {0});
            dialog->removeSelected();
        },
        wxID_CANCEL);
    EXPECT_FALSE(m_dialog->runForSlideshow(*manager, settings, 0, 3));
    EXPECT_EQ(titles(*manager), (std::vector<wxString>{"A", "B"}));
}

TEST_F(SelectMusicDialog, RandomOrderInsertsEachRowBeforeADrawnPlace)
{
    const orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> random =
        halv::getApp()->getRandomNumberGenerator();
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Seeding the application's generator and a copy alike lets the copy foretell the draws
        // made in onRandomButton. The first row takes no draw, so the copy has to skip just one,
        // for B, before the one that places C.
        random->seed(seed);
        orvo::CMersenneTwisterRandomNumberGenerator copy;
        copy.seed(seed);
        copy.next(); // B's place in a list of one
        // When C is placed the list is B, A. Remainder 0 puts C before B, and remainder 1 puts it
        // between B and A.
        const bool cFirst = copy.next() % 2 == 0;
        m_dialog->fillRows(*managerOf({item("A", 1), item("B", 2), item("C", 3)}));
        m_dialog->onRandomButton();
        EXPECT_EQ(rowTitles(*m_dialog),
                  cFirst ? (std::vector<wxString>{"C", "B", "A"}) : (std::vector<wxString>{"B", "C", "A"}))
            << seed;
        EXPECT_EQ(selectedRows(*m_dialog), std::vector<long>{0});
    }
    // Two rows need no seed: the only draw is taken modulo 1, so B goes before A whatever comes
    // out.
    m_dialog->fillRows(*managerOf({item("A", 1), item("B", 2.5)}));
    m_dialog->onRandomButton();
    EXPECT_EQ(rowTitles(*m_dialog), (std::vector<wxString>{"B", "A"}));
    // The rows were rebuilt under new keys, and B still has to find its own length.
    EXPECT_DOUBLE_EQ(m_dialog->getMusicItem(0)->getDuration(), 2.5);
}

TEST_F(SelectMusicDialog, MovingKeepsSelectionAndLengths)
{
    m_dialog->fillRows(
        *managerOf({item("1", 1.5), item("2", 2.5), item("3", 3.5), item("4", 4.5), item("5", 5.5)}));
    selectOnly(*m_dialog, {1, 3});
    EXPECT_TRUE(enabled(m_dialog, "MoveUpMusicButton"));
    // Row 1 moves to 0 and row 3 to 2, and the selection moves with them. Row 0 is then selected,
    // which switches the button off.
    m_dialog->moveSelected(-1);
    EXPECT_EQ(rowTitles(*m_dialog), (std::vector<wxString>{"2", "1", "4", "3", "5"}));
    EXPECT_EQ(selectedRows(*m_dialog), (std::vector<long>{0, 2}));
    EXPECT_FALSE(enabled(m_dialog, "MoveUpMusicButton"));
    // The first step down restores 1, 2, 3, 4, 5 with rows 1 and 3 selected. The second moves "4"
    // to the end and "2" to row 2, which gives 1, 3, 2, 5, 4.
    m_dialog->moveSelected(1);
    m_dialog->moveSelected(1);
    EXPECT_EQ(rowTitles(*m_dialog), (std::vector<wxString>{"1", "3", "2", "5", "4"}));
    EXPECT_EQ(selectedRows(*m_dialog), (std::vector<long>{2, 4}));
    EXPECT_FALSE(enabled(m_dialog, "MoveDownMusicButton"));
    // Song "4" has been deleted and inserted again three times; its length followed through the
    // row's key.
    EXPECT_DOUBLE_EQ(m_dialog->getMusicItem(4)->getDuration(), 4.5);
    // A count of 0 enters neither loop, so the order stays.
    m_dialog->moveSelected(0);
    EXPECT_EQ(rowTitles(*m_dialog), (std::vector<wxString>{"1", "3", "2", "5", "4"}));
    // One past the end and -1 are the two nearest rows out of range, and both must give null.
    EXPECT_EQ(m_dialog->getMusicItem(5), nullptr);
    EXPECT_EQ(m_dialog->getMusicItem(-1), nullptr);
}

TEST_F(SelectMusicDialog, RemovingTheLoadedRowStopsThePlayer)
{
    m_dialog->fillRows(*managerOf({item("A", 10), item("B", 20), item("C", 30)}));
    // A double click selects its row; the player's load asks for the
    // selected row again.
    selectOnly(*m_dialog, {1});
    m_dialog->selectTrack(1);
    ASSERT_TRUE(m_dialog->getLoadedItem());
    EXPECT_EQ(m_dialog->getLoadedItem()->getTitle(), "B");
    m_dialog->getPlayer()->play();
    // Removing A moves B from row 1 to row 0. B is still listed, so the music has to go on, which
    // a comparison by row number would get wrong.
    selectOnly(*m_dialog, {0});
    m_dialog->removeSelected();
    EXPECT_TRUE(m_dialog->getPlayer()->isPlaying());
    // Row 0 is B by now, the loaded song, so this removal stops the player.
    selectOnly(*m_dialog, {0});
    m_dialog->removeSelected();
    EXPECT_FALSE(m_dialog->getPlayer()->isPlaying());
    EXPECT_EQ(rowTitles(*m_dialog), std::vector<wxString>{"C"});
}

TEST_F(SelectMusicDialog, ThePlayerAsksForTheFirstSelectedRow)
{
    m_dialog->fillRows(*managerOf({item("A", 10), item("B", 20)}));
    m_dialog->deselectAll();
    // With no row selected there is nothing to load, so the player is told no.
    EXPECT_FALSE(m_dialog->needsMovie(m_dialog->getPlayer()));
    // Both rows are selected, and the search from the top settles on A.
    selectOnly(*m_dialog, {0, 1});
    EXPECT_TRUE(m_dialog->needsMovie(m_dialog->getPlayer()));
    EXPECT_EQ(m_dialog->getLoadedItem()->getTitle(), "A");
}

TEST_F(SelectMusicDialog, AddedFilesAreAppendedAndFilesWithoutAudioNamed)
{
    m_dialog->fillRows(*managerOf({item("old", 5)}));
    const wxString one = writeSong("one.wav", 1.5);
    const wxString two = writeSong("two.wav", 2.25);
    // A valid image without sound. Passed straight to addMusicFiles, it skips the extension filter
    // of collectFiles and reaches the worker, which files it as a failure.
    const wxString picture = wx(m_dir.path() / "picture.png");
    wxImage(8, 8).SaveFile(picture, wxBITMAP_TYPE_PNG);
    testsupport::ModalAnswers answers;
    // Both temporary vectors live until the call is complete, so the pointer from data stays valid
    // while the array copies the strings.
    m_dialog->addMusicFiles(wxArrayString(std::vector<wxString>{one, two, picture}.size(),
                                          std::vector<wxString>{one, two, picture}.data()));
    EXPECT_EQ(rowTitles(*m_dialog), (std::vector<wxString>{"old", "one", "two"}));
    // The old row and the two songs make three rows, and the last one added is selected.
    EXPECT_EQ(selectedRows(*m_dialog), std::vector<long>{2});
    // The length is measured from the sound file, hence the tolerance.
    EXPECT_NEAR(m_dialog->getMusicItem(2)->getDuration(), 2.25, 0.05);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.EndsWith("picture.png\n")) << answers.shown()[0].message;
    EXPECT_EQ(answers.shown()[0].caption, "Error while opening");
    // addMusicFiles disables the dialog while it waits and must enable it again before it returns.
    EXPECT_TRUE(m_dialog->IsEnabled());
}

TEST_F(SelectMusicDialog, TheAddButtonSearchesChosenFoldersAndACancelAddsNothing)
{
    const wxString song = writeSong("song.wav", 1);
    {
        // The braces end this object's life, and with it the registration, before the next one
        // takes the slot.
        FixedFileDialog files(wxArrayString(1, &song));
        projecttest::click(m_dialog, "AddMusicButton");
        EXPECT_EQ(files.seen.at(0), "Select Soundtrack");
        EXPECT_TRUE(files.seen.at(1).StartsWith("Audio files (*.mp3;")) << files.seen.at(1);
        EXPECT_EQ(files.seen.at(2), "openMusic");
        EXPECT_TRUE(files.seenMultiple);
    }
    EXPECT_EQ(rowTitles(*m_dialog), std::vector<wxString>{"song"});
    testsupport::ModalAnswers answers;
    {
        // An empty array is what a cancelled file dialog hands back. The add still runs its course
        // with no paths, and must neither change the rows nor show a message.
        FixedFileDialog cancelled{wxArrayString()};
        projecttest::click(m_dialog, "AddMusicButton");
    }
    EXPECT_EQ(rowTitles(*m_dialog), std::vector<wxString>{"song"});
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(SelectMusicDialog, ADroppedFolderAddsItsAudioFilesInNaturalOrder)
{
    std::filesystem::create_directory(m_dir.path() / "album");
    // Written with 10 before 2, and plain text order would also put track10 first, so only an
    // order by number gives the expected result.
    writeSong("album/track10.wav", 1);
    writeSong("album/track2.wav", 1);
    // Filtered out by its extension while the folder is searched. It never reaches the worker, so
    // no failure message may appear.
    wxImage(8, 8).SaveFile(wx(m_dir.path() / "album" / "cover.png"), wxBITMAP_TYPE_PNG);
    // Zero files with a null array: the handler has to return before it reads the array.
    wxDropFilesEvent none(wxEVT_DROP_FILES, 0, nullptr);
    m_dialog->ProcessWindowEvent(none);
    EXPECT_EQ(m_dialog->getTrackList()->GetItemCount(), 0);
    testsupport::ModalAnswers answers;
    // The event owns the array.
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{wx(m_dir.path() / "album")});
    m_dialog->ProcessWindowEvent(drop);
    EXPECT_EQ(rowTitles(*m_dialog), (std::vector<wxString>{"track2", "track10"}));
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(SelectMusicDialog, AdjustingToTheShowGivesTheRowsLengthAndKeepsTheChoiceOnCancel)
{
    const orvo::P<CMusicManager> manager = managerOf({item("A", 60.5), item("B", 30)});
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    const double pictureBefore = settings->getPictureDuration();
    double givenLength = 0;
    // Set up before the outer driver, because this dialog opens from inside the other one's modal
    // loop, when drive clicks the adjust button.
    DriveWhenModal<halv::CAdjustSlideDurationDialog> adjust([&](halv::CAdjustSlideDurationDialog* dialog) {
        givenLength = dialog->getMusicLength();
        auto* slider = dynamic_cast<wxSlider*>(dialog->FindWindow("PictureLengthSlider"));
        // The slider counts tenths of a second, so two seconds more are 20 steps. lround keeps a
        // product such as 69.999 from being cut to 69.
        slider->SetValue(int(std::lround((pictureBefore + 2) * 10)));
        // SetValue sends no event, so the move is reported by hand, as a user's drag would do.
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        moved.SetInt(slider->GetValue());
        slider->GetEventHandler()->ProcessEvent(moved);
        wxWindow* ok = dialog->FindWindow("OKButton");
        wxCommandEvent press(wxEVT_BUTTON, ok->GetId());
        ok->GetEventHandler()->ProcessEvent(press);
    });
    DriveWhenModal<CSlideshowSelectMusicDialog> drive([&](CSlideshowSelectMusicDialog* dialog) {
        EXPECT_TRUE(enabled(dialog, "AdjustToSlideshowButton"));
        projecttest::click(dialog, "AdjustToSlideshowButton");
    });
    // The music dialog itself is not confirmed, yet the new picture duration below stays: the
    // adjust dialog has already written it to settings.
    EXPECT_FALSE(m_dialog->runForSlideshow(*manager, settings, 0, 4));
    // The sum of the exact lengths, 60.5 + 30, and not of the shown whole seconds, which would be
    // 90.
    EXPECT_DOUBLE_EQ(givenLength, 90.5);
    EXPECT_DOUBLE_EQ(settings->getPictureDuration(), pictureBefore + 2);
    EXPECT_EQ(manager->getCount(), 2);
}

TEST_F(SelectMusicDialog, TheChosenSongPlaysWithItsSpectrumAsThePicture)
{
    // Eight seconds in stereo. The three tones added below give the spectrum more than one peak to
    // show.
    vantel::test::Pcm chord = vantel::test::tone(44100, 2, 8, 220, 4000);
    // Samples alternate between left and right, so i steps by two and i / 2 is the frame number.
    // The left value is used for both channels. The added tones reach at most 3000 + 2000 + 1200 =
    // 6200, under a fifth of what int16_t holds.
    for (std::size_t i = 0; i < chord.samples.size(); i += 2) {
        const double t = double(i / 2) / 44100;
        const double more = 3000 * std::sin(2 * M_PI * 880 * t) + 2000 * std::sin(2 * M_PI * 3100 * t) +
                            1200 * std::sin(2 * M_PI * 7000 * t);
        chord.samples[i] = chord.samples[i + 1] = std::int16_t(chord.samples[i] + more);
    }
    const std::string path = (m_dir.path() / "chord.wav").string();
    vantel::test::writeWav(path, chord);
    m_dialog->fillRows(*managerOf({orvo::createObject<CMusicItem>("Chord", wx(path), 8.0)}));
    m_dialog->Show();
    selectOnly(*m_dialog, {0});
    m_dialog->selectTrack(0);
    vantel::wx::preview::CVideoPlayerPreviewPanel* player = m_dialog->getPlayer();
    // play is not called here: selectTrack alone has to start the song.
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->isAnalyzerActive());
    // Lower case, so the text comes from the file name and not from the title "Chord".
    EXPECT_EQ(player->getStatusText(), "chord");
    // Playback moves on while the toolkit handles events. The limit of 300 rounds keeps a stuck
    // player from hanging the test.
    for (int round = 0; round < 300 && player->getPosition() < 0.6; ++round) {
        testsupport::letToolkitWork(1);
    }
    EXPECT_GE(player->getPosition(), 0.6);
    EXPECT_FALSE(testsupport::saveWindowGrab(m_dialog, "preview_music_dialog.png").empty());
    m_dialog->getPlayer()->close(false);
}

TEST_F(SelectMusicDialog, ASongThePlayerCannotPlayIsShownOnBothPaths)
{
    // A sound device whose one format the renderer cannot make.
    auto system = orvo::createObject<playertest::FakeSystem>();
    system->device->setFormats({{200000, 16, 2}});
    // The fixture's dialog exists already, so a second one is built while the fake system is in
    // place. The fake is taken out again right after construction, before anything is loaded.
    halv::setMediaSystem(system);
    auto* dialog = new CSlideshowSelectMusicDialog(nullptr);
    halv::setMediaSystem(nullptr);
    dialog->fillRows(*managerOf({item("A", 10)}));
    testsupport::ModalAnswers answers;
    selectOnly(*dialog, {0});
    // First the path where the player asks, then the one where the user picks a row. Each reports
    // its own failure, which makes two messages.
    EXPECT_FALSE(dialog->needsMovie(dialog->getPlayer()));
    dialog->selectTrack(0);
    ASSERT_EQ(answers.shown().size(), 2u);
    for (const testsupport::ShownMessage& shown : answers.shown()) {
        EXPECT_TRUE(shown.message.StartsWith("Message: Could not create AudioExtractor\n")) << shown.message;
        EXPECT_EQ(shown.caption, "The music could not be played");
    }
    // The failed load has cleared the item, so the dialog does not claim a song that the player
    // lacks.
    EXPECT_FALSE(dialog->getLoadedItem());
    EXPECT_FALSE(dialog->getPlayer()->hasMovie());
    dialog->Destroy();
}

} // namespace
