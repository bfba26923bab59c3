// The file order dialog from the built XRC with real files: the four sort
// keys in both directions, OK and Cancel, and an abort while picture dates
// are read.

#include "DialogTestEnvironment.h"

#include "common/dialog/wx/StatusDialog.h"
#include "halv/SelectFileOrderDialog.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/radiobox.h>
#include <wx/wfstream.h>

#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using halv::CSelectFileOrderDialog;
using projecttest::DriveWhenModal;

// A small JPEG; with `dateTime` an EXIF block whose DateTime tag holds it.
void writeJpeg(const fs::path& path, const std::string& dateTime)
{
    wxImage image(16, 12);
    image.SetRGB(wxRect(0, 0, 16, 12), 200, 80, 40);
    wxMemoryOutputStream memory;
    // If saving fails, ASSERT returns from this helper alone: the file is not written and the test
    // goes on.
    ASSERT_TRUE(image.SaveFile(memory, wxBITMAP_TYPE_JPEG));
    std::string jpeg(memory.GetLength(), '\0');
    memory.CopyTo(jpeg.data(), jpeg.size());
    if (!dateTime.empty()) {
        // TIFF (little endian): IFD0 with one ASCII entry, DateTime (0x0132).
        std::string value = dateTime + '\0';
        // The explicit lengths are needed because the literals contain zero bytes, at which a
        // plain conversion would stop. The second four bytes say that the directory starts at
        // offset 8, right behind this header.
        std::string tiff = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
        // Low byte first, to agree with the byte order declared in the header: 0x0132 is written
        // as 0x32, 0x01.
        auto u16 = [&](unsigned v) { tiff += char(v & 0xFF), tiff += char(v >> 8); };
        auto u32 = [&](unsigned v) {
            for (int i = 0; i < 4; ++i) {
                tiff += char((v >> (8 * i)) & 0xFF);
            }
        };
        u16(1);
        u16(0x0132);
        u16(2);
        u32(unsigned(value.size()));
        // Offset of the text, counted from the start of the TIFF header: 8 for the header, 2 for
        // the entry count, 12 for the entry and 4 for the link to the next directory make 26. That
        // is exactly where the value is appended below.
        u32(8 + 2 + 12 + 4);
        // A link of zero ends the chain of directories.
        u32(0);
        tiff += value;
        const std::string body = std::string("Exif\0\0", 6) + tiff;
        // The segment length includes its own two bytes but not the marker. A 20-byte date gives
        // 26 + 20 = 46 bytes of TIFF, 52 with the prefix and a length of 54. Unlike the TIFF
        // numbers it is written high byte first.
        const unsigned length = unsigned(body.size() + 2);
        const std::string app1 = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
        // Offset 2 lies directly behind the two-byte marker that opens a JPEG, ahead of the
        // segments already there.
        jpeg.insert(2, app1);
    }
    // The temporary stream closes at the end of the statement, so the data is on file before a
    // dialog reads it.
    std::ofstream(path, std::ios::binary) << jpeg;
}

wxArrayString toArray(const std::vector<fs::path>& paths)
{
    wxArrayString array;
    for (const fs::path& path : paths) {
        array.push_back(wxString::FromUTF8(path.string()));
    }
    return array;
}

std::vector<std::string> names(const wxArrayString& paths)
{
    std::vector<std::string> result;
    for (const wxString& path : paths) {
        // Only the file names are compared, because the temporary folder in front of them is not
        // known to the tests beforehand.
        result.push_back(wxFileName(path).GetFullName().ToStdString());
    }
    return result;
}

std::vector<std::string> previewRows(wxWindow* dialog)
{
    auto* list = dynamic_cast<wxListCtrl*>(dialog->FindWindow("SortPreviewList"));
    // ASSERT cannot be used in a function that returns a value, so a missing list is reported here
    // and the loop condition guards against the null pointer.
    EXPECT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (long i = 0; list && i < list->GetItemCount(); ++i) {
        rows.push_back(list->GetItemText(i).ToStdString());
    }
    return rows;
}

wxRadioBox* radioBox(wxWindow* dialog, const char* name)
{
    auto* box = dynamic_cast<wxRadioBox*>(dialog->FindWindow(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
}

// Chooses as the user does: the selection, then the box's event.
void select(wxWindow* dialog, const char* name, int selection)
{
    wxRadioBox* box = radioBox(dialog, name);
    // SetSelection() sends no event, so one is built by hand. ProcessWindowEvent() handles it
    // before returning, which means that the dialog has finished sorting when select() comes back.
    box->SetSelection(selection);
    wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
    event.SetInt(selection);
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
}

// Runs the dialog over the paths with the script inside its modal loop.
bool runDialog(wxArrayString& paths, const std::function<void(CSelectFileOrderDialog*)>& script)
{
    // Set up before run() blocks in its modal loop. That call also reorders the caller's array in
    // place when the dialog is accepted.
    DriveWhenModal<CSelectFileOrderDialog> drive(script, wxID_CANCEL);
    auto* dialog = new CSelectFileOrderDialog(nullptr);
    const bool ok = dialog->run(paths);
    dialog->Destroy();
    testsupport::letToolkitWork(2);
    return ok;
}

// One choice and its expected result. In the cases below key 0 is natural name, 1 plain path, 2
// creation time and 3 picture date; sequence 0 is ascending and 1 descending.
struct Expected {
    int key;
    int sequence;
    std::vector<std::string> order;
};

// Sorts the paths by every case inside one run, checking the preview and
// the dialog's list after each choice; OK hands back the last order.
void expectOrders(const wxArrayString& paths, const std::vector<Expected>& cases)
{
    wxArrayString result = paths;
    const bool ok = runDialog(result, [&](CSelectFileOrderDialog* dialog) {
        // The cases share one dialog, so each starts from the order the previous one left. The
        // lists are checked only after both boxes are set.
        for (const Expected& c : cases) {
            select(dialog, "SequenceRadioBox", c.sequence);
            select(dialog, "SortOrderRadioBox", c.key);
            EXPECT_EQ(names(dialog->getFiles()), c.order) << "key " << c.key << " sequence " << c.sequence;
            EXPECT_EQ(previewRows(dialog), c.order) << "key " << c.key << " sequence " << c.sequence;
        }
        projecttest::click(dialog, "OkButton");
    });
    EXPECT_TRUE(ok);
    // The last case decides what OK returns, so the list of cases must not be empty.
    EXPECT_EQ(names(result), cases.back().order);
}

TEST(SelectFileOrderDialog, OkAtOnceKeepsTheOrderAndCancelLeavesTheList)
{
    testsupport::TempDir dir;
    // These paths are never created on disk: showing them and sorting by name needs no file. The
    // given order is not natural order in either direction, so an unwanted sort would show.
    const wxArrayString paths =
        toArray({dir.path() / "img2.jpg", dir.path() / "img10.jpg", dir.path() / "img1.jpg"});
    wxArrayString kept = paths;
    EXPECT_TRUE(runDialog(kept, [](CSelectFileOrderDialog* dialog) {
        EXPECT_EQ(previewRows(dialog), (std::vector<std::string>{"img2.jpg", "img10.jpg", "img1.jpg"}));
        EXPECT_EQ(radioBox(dialog, "SortOrderRadioBox")->GetCount(), 4u);
        EXPECT_EQ(radioBox(dialog, "SequenceRadioBox")->GetCount(), 2u);
        testsupport::saveWindowGrab(dialog, "select_file_order_dialog.png");
        projecttest::click(dialog, "OkButton");
    }));
    EXPECT_EQ(kept, paths);

    // Both ways out are tried after a visible re-sort, which proves that the dialog works on its
    // own list and leaves the caller's alone.
    for (bool closeBox : {false, true}) {
        wxArrayString untouched = paths;
        EXPECT_FALSE(runDialog(untouched, [&](CSelectFileOrderDialog* dialog) {
            select(dialog, "SortOrderRadioBox", CSelectFileOrderDialog::kNaturalName);
            EXPECT_EQ(names(dialog->getFiles()),
                      (std::vector<std::string>{"img1.jpg", "img2.jpg", "img10.jpg"}));
            if (closeBox) {
                dialog->Close();
            } else {
                projecttest::click(dialog, "CancelButton");
            }
        }));
        EXPECT_EQ(untouched, paths);
    }
}

TEST(SelectFileOrderDialog, SortsByNaturalNameAndByPlainPath)
{
    testsupport::TempDir dir;
    // The mixed case of the folders separates the two keys. Natural order ignores case, so "a"
    // comes before "B" and IMG4 falls between img2 and img10. Plain order goes by character code:
    // "B" precedes "a", "IMG4" precedes "img1", and img10 precedes img2.
    const fs::path a = dir.path() / "a";
    const fs::path b = dir.path() / "B";
    const wxArrayString paths =
        toArray({a / "img2.jpg", a / "img10.jpg", a / "img1.jpg", b / "img3.jpg", a / "IMG4.jpg"});
    expectOrders(paths, {
                            {0, 0, {"img1.jpg", "img2.jpg", "IMG4.jpg", "img10.jpg", "img3.jpg"}},
                            {0, 1, {"img3.jpg", "img10.jpg", "IMG4.jpg", "img2.jpg", "img1.jpg"}},
                            {1, 0, {"img3.jpg", "IMG4.jpg", "img1.jpg", "img10.jpg", "img2.jpg"}},
                            {1, 1, {"img2.jpg", "img10.jpg", "img1.jpg", "IMG4.jpg", "img3.jpg"}},
                        });
}

TEST(SelectFileOrderDialog, SortsByCreationTime)
{
    testsupport::TempDir dir;
    // Whether this file system keeps birth times: a probe whose modification
    // time is set far back answers with it only when there is none.
    const fs::path probe = dir.path() / "probe";
    std::ofstream(probe) << "x";
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(probe.c_str(), old), 0);
    const bool birthTimes =
        halv::getFileCreationTime(wxString::FromUTF8(probe.string())).GetTicks() != 1000000000;

    // Made in the order c, a, b; each one later than the one before.
    std::vector<fs::path> made;
    wxDateTime last;
    for (const char* name : {"c.txt", "a.txt", "b.txt"}) {
        const fs::path path = dir.path() / name;
        // Creation times may be too coarse to tell two quick files apart, so a file is made again
        // until its time is strictly later than the last one.
        for (;;) {
            std::ofstream(path) << name;
            if (!birthTimes) {
                // Without birth times the modification time stands in for them. The three files
                // get 1500000000, then 60 and 120 seconds more, so each passes at the first
                // attempt.
                const time_t at = 1500000000 + time_t(made.size()) * 60;
                const timeval times[2] = {{at, 0}, {at, 0}};
                ASSERT_EQ(utimes(path.c_str(), times), 0);
            }
            const wxDateTime time = halv::getFileCreationTime(wxString::FromUTF8(path.string()));
            ASSERT_TRUE(time.IsValid());
            if (!last.IsValid() || time.IsLaterThan(last)) {
                last = time;
                break;
            }
            // The file has to be removed, since writing to an existing one would keep its old
            // birth time.
            fs::remove(path);
        }
        made.push_back(path);
    }
    EXPECT_FALSE(halv::getFileCreationTime(wxString::FromUTF8((dir.path() / "missing").string())).IsValid());

    // Passed in as a, b, c, which matches neither expected order.
    const wxArrayString paths = toArray({made[1], made[2], made[0]});
    expectOrders(paths, {
                            {2, 0, {"c.txt", "a.txt", "b.txt"}},
                            {2, 1, {"b.txt", "a.txt", "c.txt"}},
                        });
}

TEST(SelectFileOrderDialog, SortsByPictureDateWithUndatedFilesAtTheEnd)
{
    testsupport::TempDir dir;
    writeJpeg(dir.path() / "p1.jpg", "2021:06:01 10:00:00");
    writeJpeg(dir.path() / "p2.jpg", "2019:03:04 05:06:07");
    writeJpeg(dir.path() / "p3.jpg", "2020:12:31 23:59:59");
    // This file does carry a date tag, but its text cannot be read as a date. It sorts as if later
    // than the dated ones: last when ascending, first when descending.
    writeJpeg(dir.path() / "undated.jpg", "not a date");
    const wxArrayString paths = toArray(
        {dir.path() / "undated.jpg", dir.path() / "p1.jpg", dir.path() / "p2.jpg", dir.path() / "p3.jpg"});
    expectOrders(paths, {
                            {3, 0, {"p2.jpg", "p3.jpg", "p1.jpg", "undated.jpg"}},
                            {3, 1, {"undated.jpg", "p1.jpg", "p3.jpg", "p2.jpg"}},
                        });
    // The status dialogs are gone again (their deletion may still wait).
    for (wxWindow* window : wxTopLevelWindows) {
        if (dynamic_cast<common::dialog::wx::CStatusDialog*>(window)) {
            EXPECT_FALSE(window->IsShown());
        }
    }
}

// Presses Abort of the shown status dialog from the first round of pending
// events, which the date loop's dispatching runs.
void abortStatusDialogSoon(bool& pressed)
{
    // The call is only queued here, so this helper must run before the selection that starts
    // reading dates. The flag is captured by reference and must still exist when the queue is
    // worked off.
    wxTheApp->CallAfter([&pressed] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* status = dynamic_cast<common::dialog::wx::CStatusDialog*>(window);
            // A finished status dialog can linger in the window list until it is deleted, so only
            // a shown one with an abort button is pressed.
            if (status && status->IsShown() && status->getControls().abortButton) {
                wxButton* abort = status->getControls().abortButton;
                wxCommandEvent click(wxEVT_BUTTON, abort->GetId());
                click.SetEventObject(abort);
                abort->ProcessWindowEvent(click);
                pressed = true;
            }
        }
    });
}

TEST(SelectFileOrderDialog, AbortWhileReadingDatesGivesNaturalNameOrder)
{
    testsupport::TempDir dir;
    // By date, descending order would be img2, img1, img10; by natural name it is img10, img2,
    // img1. The result therefore tells whether the abort really switched the key.
    writeJpeg(dir.path() / "img10.jpg", "2001:01:01 00:00:00");
    writeJpeg(dir.path() / "img2.jpg", "2003:01:01 00:00:00");
    writeJpeg(dir.path() / "img1.jpg", "2002:01:01 00:00:00");
    wxArrayString paths =
        toArray({dir.path() / "img2.jpg", dir.path() / "img10.jpg", dir.path() / "img1.jpg"});
    const bool ok = runDialog(paths, [](CSelectFileOrderDialog* dialog) {
        select(dialog, "SequenceRadioBox", 1);
        bool pressed = false;
        abortStatusDialogSoon(pressed);
        select(dialog, "SortOrderRadioBox", CSelectFileOrderDialog::kPictureDate);
        // Without this check the test could not tell an abort that was pressed from one whose
        // queued call never found a status dialog.
        EXPECT_TRUE(pressed);
        // The radio box must move back as well, so that it names the order actually shown.
        EXPECT_EQ(radioBox(dialog, "SortOrderRadioBox")->GetSelection(),
                  CSelectFileOrderDialog::kNaturalName);
        // Natural name order in the chosen (descending) direction.
        EXPECT_EQ(names(dialog->getFiles()), (std::vector<std::string>{"img10.jpg", "img2.jpg", "img1.jpg"}));
        EXPECT_EQ(previewRows(dialog), (std::vector<std::string>{"img10.jpg", "img2.jpg", "img1.jpg"}));
        projecttest::click(dialog, "OkButton");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(names(paths), (std::vector<std::string>{"img10.jpg", "img2.jpg", "img1.jpg"}));
}

} // namespace
