// Adding files in the real frame under Xvfb: the add button with the
// open-file dialog, drops on the track list and elsewhere, the file-order
// dialog, refused files, and additions that add nothing.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"

#include "halv/BrindeckFrame.h"
#include "halv/DynamicRowListBoxRow.h"
#include "halv/FileCollector.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/SelectFileOrderDialog.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using halv::CBrindeckFrame;
using projecttest::DriveWhenModal;

// Test paths are UTF-8 in std::string, while the frame takes wxString. Text that is not valid
// UTF-8 would come out empty.
wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// Answers the open-file dialog with the queued paths.
class FileDialogs : public projecttest::FileDialogAnswers {
public:
    // Notes what the frame asked for and returns the prepared list. The list is not used up, so a
    // later call gets the same paths until the test clears it; left empty, it plays a cancelled
    // dialog.
    wxArrayString showOpenFileDialog(wxWindow*, const wxString&, const wxString&, const wxString& wildcard,
                                     bool multiple, int, const wxString& kind) override
    {
        ++opened;
        askedWildcard = wildcard;
        askedMultiple = multiple;
        askedKind = kind;
        return answer;
    }

    wxArrayString answer;
    int opened = 0;
    wxString askedWildcard;
    bool askedMultiple = false;
    wxString askedKind;
};

using TestFrame = CBrindeckFrame;

// Records the order each file-order dialog offers; OK or Cancel.
struct OrderDialogs {
    // The lambda keeps this, so the object must stay where it was made. drive is declared last,
    // which makes the count and the list ready before a dialog can reach the lambda.
    explicit OrderDialogs(bool confirm)
        : drive(
              [this](halv::CSelectFileOrderDialog* dialog) {
                  ++shown;
                  for (const wxString& path : dialog->getFiles()) {
                      // A second dialog would add to the same list, so the tests that check the
                      // offered order make a fresh OrderDialogs for it.
                      offered.push_back(wxFileName(path).GetFullName());
                  }
              },
              confirm ? wxID_OK : wxID_CANCEL)
    {
    }
    int shown = 0;
    std::vector<wxString> offered;
    DriveWhenModal<halv::CSelectFileOrderDialog> drive;
};

class FrameFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In minutes: the last test expects the timer to run at 5 * 60 * 1000 = 300000 ms.
        halv::getApp()->setAutosaveInterval(5);
        m_frame = projecttest::showMainFrame<TestFrame>();
    }
    void TearDown() override
    {
        // Destroy merely schedules a top-level window for deletion; the toolkit gets time to carry
        // it out before the next test opens its frame.
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
    }

    wxString picture(const std::string& name)
    {
        const std::string path = m_dir.file(name);
        // The highest values are 63 * 3 = 189 and 47 * 4 = 188, so both gradients fit into a byte
        // without wrapping. The content is JPEG whatever ending the name has.
        fixtures::writeJpeg(path, 64, 48, [](int x, int y) {
            return fixtures::Bgra{std::uint8_t(x * 3), std::uint8_t(y * 4), 90, 255};
        });
        return wx(path);
    }
    wxString folderOf(const std::vector<std::string>& names, const std::string& folder)
    {
        // The folder has to exist before picture() writes into it. The files are written in the
        // order given, so a test can pass one that differs from the order it expects.
        std::filesystem::create_directories(m_dir.file(folder));
        for (const std::string& name : names) {
            picture(folder + "/" + name);
        }
        return wx(m_dir.file(folder));
    }
    // The pictures' file names in time order.
    std::vector<wxString> names() const
    {
        std::vector<std::pair<double, wxString>> found;
        for (const auto& item : m_frame->getTrackList()->getItemRow()->items()) {
            // Items of other kinds in the row are left out, so the result holds pictures alone.
            if (auto* picture = orvo::dynamicCast<halv::CTrackListBoxPictureItem>(item.get())) {
                found.emplace_back(picture->getStart(), picture->getFileName().GetFullName());
            }
        }
        // Compares the start times and not the names, so pictures with equal starts keep their
        // order in the row instead of being sorted by name.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<wxString> result;
        for (const auto& entry : found) {
            result.push_back(entry.second);
        }
        return result;
    }
    void pressAdd()
    {
        wxWindow* button = m_frame->FindWindow("MovieAddButton");
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        // The file and order dialogs run inside this call, so the pictures are added or given up
        // when it returns.
        button->ProcessWindowEvent(click);
        testsupport::letToolkitWork(3);
    }
    void dropOnList(const wxArrayString& paths, int x)
    {
        auto* target = dynamic_cast<wxFileDropTarget*>(m_frame->getTrackList()->GetDropTarget());
        ASSERT_NE(target, nullptr);
        // Calls the target as the toolkit does at the end of a drag. x chooses the place in time,
        // while the height stays fixed at 20.
        target->OnDropFiles(x, 20, paths);
        testsupport::letToolkitWork(5);
    }
    void dropElsewhere(const wxArrayString& paths)
    {
        // The event owns the array.
        auto* files = new wxString[paths.size()];
        std::copy(paths.begin(), paths.end(), files);
        // Goes to the frame itself and carries no chosen point, so it stands for a drop outside
        // the list, whose files are expected after the last item.
        wxDropFilesEvent drop(wxEVT_DROP_FILES, int(paths.size()), files);
        m_frame->ProcessWindowEvent(drop);
        testsupport::letToolkitWork(3);
    }

    // A member, so the files are still there when TearDown destroys the frame; fixture members go
    // after that.
    testsupport::TempDir m_dir;
    TestFrame* m_frame = nullptr;
};

TEST_F(FrameFiles, TheAddButtonPutsThreeChosenPicturesAfterTheLastItemInTheDialogsOrder)
{
    FileDialogs dialogs;
    testsupport::ModalAnswers answers;
    dialogs.answer.Add(picture("first.jpg"));
    {
        // The block ends this driver before the second part makes its own, so two drivers do not
        // wait for the same dialog.
        OrderDialogs order(true);
        pressAdd();
        // One file goes in without the order dialog.
        EXPECT_EQ(order.shown, 0);
    }
    EXPECT_EQ(names(), std::vector<wxString>{"first.jpg"});
    EXPECT_EQ(dialogs.askedKind, "addFile");
    EXPECT_TRUE(dialogs.askedMultiple);
    EXPECT_TRUE(dialogs.askedWildcard.StartsWith("All supported files |"));
    EXPECT_NE(dialogs.askedWildcard.Find("*.jpg"), wxNOT_FOUND);
    EXPECT_TRUE(dialogs.askedWildcard.EndsWith("All files (*.*)|*.*"));

    // The first answer would otherwise be returned again, and first.jpg would be added twice.
    dialogs.answer.clear();
    // Neither alphabetical order (b, c10, c9) nor natural order (b, c9, c10) gives this sequence,
    // so finding it in the dialog and in the list shows that the chosen order was kept.
    dialogs.answer.Add(picture("c10.jpg"));
    dialogs.answer.Add(picture("b.jpg"));
    dialogs.answer.Add(picture("c9.jpg"));
    OrderDialogs order(true);
    pressAdd();
    EXPECT_EQ(order.shown, 1);
    EXPECT_EQ(order.offered, (std::vector<wxString>{"c10.jpg", "b.jpg", "c9.jpg"}));
    EXPECT_EQ(names(), (std::vector<wxString>{"first.jpg", "c10.jpg", "b.jpg", "c9.jpg"}));
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_TRUE(m_frame->isAutosavePending());
    EXPECT_TRUE(m_frame->GetTitle().EndsWith("*")) << m_frame->GetTitle();
    EXPECT_TRUE(answers.shown().empty());
    // Everything is back as before the addition.
    EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
    EXPECT_FALSE(m_frame->isBusy());
    EXPECT_TRUE(m_frame->IsEnabled());
}

TEST_F(FrameFiles, AFolderDroppedOnTheListGoesToTheTimeThereAndElsewhereAfterTheEnd)
{
    testsupport::ModalAnswers answers;
    wxArrayString start;
    start.Add(picture("a.jpg"));
    start.Add(picture("z.jpg"));
    {
        OrderDialogs order(true);
        dropElsewhere(start);
    }
    ASSERT_EQ(names(), (std::vector<wxString>{"a.jpg", "z.jpg"}));

    // A point just after the first picture's start.
    const std::vector<wxPoint> points = m_frame->getTrackList()->getTimePositions(0.5);
    ASSERT_FALSE(points.empty());
    {
        OrderDialogs order(true);
        // Written as img10, img2 but offered as img2, img10, since natural order compares 2 with
        // 10 as numbers. The point lies after the start of a.jpg and before z.jpg, so both
        // pictures go between those two.
        dropOnList(wxArrayString(1, folderOf({"img10.jpg", "img2.jpg"}, "here")), points[0].x);
        // Natural order reaches the dialog.
        EXPECT_EQ(order.offered, (std::vector<wxString>{"img2.jpg", "img10.jpg"}));
    }
    EXPECT_EQ(names(), (std::vector<wxString>{"a.jpg", "img2.jpg", "img10.jpg", "z.jpg"}));

    {
        OrderDialogs order(true);
        dropElsewhere(wxArrayString(1, folderOf({"p1.jpg", "p2.jpg"}, "there")));
    }
    EXPECT_EQ(names(),
              (std::vector<wxString>{"a.jpg", "img2.jpg", "img10.jpg", "z.jpg", "p1.jpg", "p2.jpg"}));
    EXPECT_TRUE(answers.shown().empty());
}

// Takes a screenshot of the search dialog as its search starts.
class SearchScreenshot : public wxModalDialogHook {
public:
    // wxWidgets calls a registered hook as a modal dialog opens, so the object works for as long
    // as it lives and must be taken off the list again.
    SearchScreenshot() { Register(); }
    ~SearchScreenshot() override { Unregister(); }
    int shown = 0;
    wxString title;

protected:
    int Enter(wxDialog* dialog) override
    {
        // The order dialog passes through here as well and is left alone. wxID_NONE lets a dialog
        // open as usual; another value would become its result without showing it.
        if (!dynamic_cast<halv::CFileCollector::CFileCollectorDialog*>(dialog))
            return wxID_NONE;
        ++shown;
        title = dialog->GetTitle();
        // A handler bound later runs before the dialog's own. It stops the timer first so that no
        // further tick arrives during the screenshot, and Skip then passes the event on, without
        // which the dialog would not get it.
        dialog->Bind(wxEVT_TIMER, [dialog](wxTimerEvent& event) {
            event.GetTimer().Stop();
            testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "file_collector_dialog.png");
            event.Skip();
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(FrameFiles, AFolderOfThreeHundredPicturesIsSearchedInTheDialog)
{
    std::vector<std::string> files;
    // Written from 300 down to 1, so the order of creation cannot pass for the sorted order.
    for (int i = 300; i >= 1; --i)
        files.push_back("img" + std::to_string(i) + ".jpg");
    const wxString folder = folderOf(files, "many");
    testsupport::ModalAnswers answers;
    SearchScreenshot search;
    OrderDialogs order(true);
    dropOnList(wxArrayString(1, folder), 5);
    EXPECT_EQ(search.shown, 1);
    EXPECT_EQ(search.title, "Searching for files");
    // Fatal, because the checks below index into the list and would read past its end if it were
    // short.
    ASSERT_EQ(order.offered.size(), 300u);
    EXPECT_EQ(order.offered.front(), "img1.jpg");
    // Natural order puts number 10 at index 9; plain text order would put img10.jpg at index 1,
    // straight after img1.jpg.
    EXPECT_EQ(order.offered[9], "img10.jpg");
    EXPECT_EQ(order.offered.back(), "img300.jpg");
    ASSERT_EQ(names().size(), 300u);
    EXPECT_EQ(names()[1], "img2.jpg");
}

TEST_F(FrameFiles, AClipIsReportedAndAPictureInCapitalsIsTaken)
{
    const std::string clip = m_dir.file("holiday.avi");
    std::ofstream(clip) << "not read";
    wxArrayString dropped;
    // The clip comes first, so the picture behind it shows that a refused file does not stop the
    // rest.
    dropped.Add(wx(clip));
    dropped.Add(picture("IMG.JPG"));
    testsupport::ModalAnswers answers;
    OrderDialogs order(true);
    dropElsewhere(dropped);

    EXPECT_EQ(names(), std::vector<wxString>{"IMG.JPG"});
    // One message for the whole drop, which names the refused clip and not the picture that was
    // taken.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Error while opening");
    EXPECT_NE(answers.shown()[0].message.Find("holiday.avi"), wxNOT_FOUND);
    EXPECT_EQ(answers.shown()[0].message.Find("IMG.JPG"), wxNOT_FOUND);
    EXPECT_TRUE(m_frame->isModified());
}

namespace {

// Cancel pressed as the search dialog opens, before its loop runs: the
// search, which starts from that loop, finds it pressed however slow the
// machine is (a small folder is searched before a later click lands).
class CancelSearchOnOpen : public wxModalDialogHook {
public:
    CancelSearchOnOpen() { Register(); }
    ~CancelSearchOnOpen() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* search = dynamic_cast<halv::CFileCollector::CFileCollectorDialog*>(dialog)) {
            // Found by its window name, and the click is handled at once, so the cancel is already
            // noted when Enter returns.
            wxWindow* button = search->FindWindow("CancelButton");
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
        // The dialog still opens after the cancel, so it has to end through its own handling of
        // the pressed button.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

TEST_F(FrameFiles, AdditionsThatAddNothingLeaveTheProjectAsItWas)
{
    FileDialogs dialogs;
    testsupport::ModalAnswers answers;
    // Gives the cases a running timer to start from, since each of them has to leave it running.
    m_frame->restartAutosaveTimer();
    ASSERT_TRUE(m_frame->getAutosaveTimer()->IsRunning());

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const wxString folder = folderOf({"x1.jpg", "x2.jpg"}, "some");
    const Case cases[] = {
        {"file dialog cancelled", [&] { pressAdd(); }},
        {"order dialog cancelled",
         [&] {
             dialogs.answer.Add(picture("o1.jpg"));
             dialogs.answer.Add(picture("o2.jpg"));
             // The driver presses Cancel here, so two chosen files must not reach the track list.
             OrderDialogs order(false);
             pressAdd();
             EXPECT_EQ(order.shown, 1);
             // Cleared so that the paths do not stay behind for a later press of the add button.
             dialogs.answer.clear();
         }},
        {"collector search cancelled",
         [&] {
             CancelSearchOnOpen cancel;
             OrderDialogs order(true);
             dropElsewhere(wxArrayString(1, folder));
             // The driver stands ready with OK, but a cancelled search must not get as far as
             // offering an order.
             EXPECT_EQ(order.shown, 0);
         }},
        {"empty folder",
         [&] {
             std::filesystem::create_directories(m_dir.file("empty"));
             dropOnList(wxArrayString(1, wx(m_dir.file("empty"))), 5);
         }},
    };
    // The cases run one after another on the same frame, so anything that one of them leaves
    // behind would show up in the next as well. The trace names the case in which a check failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the action, because a change to the project would add a "*" to the title.
        const wxString title = m_frame->GetTitle();
        c.act();
        EXPECT_EQ(m_frame->getTrackList()->getPictureCount(), 0);
        EXPECT_FALSE(m_frame->isModified());
        EXPECT_FALSE(m_frame->isAutosavePending());
        EXPECT_EQ(m_frame->GetTitle(), title);
        EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
        EXPECT_EQ(m_frame->getAutosaveTimer()->GetInterval(), 5 * 60 * 1000);
        EXPECT_TRUE(m_frame->IsEnabled());
        EXPECT_FALSE(m_frame->isBusy());
    }
    // Giving up and finding nothing are both silent: none of the four cases may bring up a
    // message.
    EXPECT_TRUE(answers.shown().empty());
}

} // namespace
