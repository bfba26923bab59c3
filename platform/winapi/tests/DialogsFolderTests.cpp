/*
 * Drives the shell's folder chooser through scripted clicks and keys and checks what it returns.
 * The fixture makes a fresh folder tree on disk and fills a BROWSEINFOW with the owner window from
 * the base fixture. A test sets its script first and then calls SHBrowseForFolderW, which blocks
 * while the idle hook plays the steps. CALLBACK_log runs inside that call and records what the
 * dialog reports, so the log must outlive it.
 */
#include "DialogsTests.h"

#include "winapi/kernel32/files.h"
#include "winapi/shell32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace dialogstest;

namespace {

std::u16string utf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end()); // ASCII paths
}

std::u16string pathOf(PIDLIST_ABSOLUTE list)
{
    // The buffer starts zeroed, so a list with no path behind it reads as an empty string if the
    // call leaves the buffer alone.
    char16_t path[MAX_PATH] = {};
    SHGetPathFromIDListW(list, path);
    return path;
}

class FolderDialogTest : public DialogsTest {
protected:
    void SetUp() override
    {
        // The base SetUp creates the owner window, which is copied into info further down, so it
        // has to run first.
        DialogsTest::SetUp();
        // mkdtemp writes the unique suffix over the X's in place, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/velmora-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/shows/old");
        info = BROWSEINFOW{};
        info.hwndOwner = owner;
        info.pszDisplayName = displayName;
        info.lpszTitle = u"Choose the output folder";
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    }
    void TearDown() override
    {
        // The base TearDown drops the idle hook before the folders disappear, so no step can run
        // against a deleted tree.
        DialogsTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    char16_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
};

struct CallbackLog {
    std::u16string start;
    int initialized = 0;
    std::u16string lastSelection;
};

// Receives the CallbackLog through BROWSEINFOW::lParam, which comes back as data.
int CALLBACK_log(HWND window, UINT message, LPARAM lParam, LPARAM data)
{
    auto* log = reinterpret_cast<CallbackLog*>(data);
    if (message == BFFM_INITIALIZED) {
        ++log->initialized;
        // TRUE in wParam says that lParam is a path string; FALSE would mean an item ID list.
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(log->start.c_str()));
    } else if (message == BFFM_SELCHANGED) {
        log->lastSelection = pathOf(reinterpret_cast<PIDLIST_ABSOLUTE>(lParam));
    }
    return 0;
}

} // namespace

TEST_F(FolderDialogTest, SelectionFromInitializedIsWhatOkGives)
{
    CallbackLog log;
    log.start = utf16(folder) + u"/shows";
    info.lpfn = CALLBACK_log;
    info.lParam = reinterpret_cast<LPARAM>(&log);
    std::u16string field;
    script({[&](HWND dialog) {
        // Reads the edit field before OK is clicked, because the dialog's controls are gone once
        // SHBrowseForFolderW returns.
        for (HWND w : test::findWindows(byClass(u"EDIT")))
            if (IsChild(dialog, w)) {
                char16_t text[MAX_PATH] = {};
                GetWindowTextW(w, text, MAX_PATH);
                field = text;
            }
        test::click(controlCentre(dialog, u"OK"));
    }});
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(log.initialized, 1);
    EXPECT_EQ(log.lastSelection, log.start);
    EXPECT_EQ(field, log.start);
    EXPECT_EQ(pathOf(chosen), log.start);
    // The display name is just the last part of the path, while the returned list resolves to the
    // whole path.
    EXPECT_EQ(std::u16string(displayName), u"shows");
    // The caller owns the returned list and has to free it.
    ILFree(chosen);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(FolderDialogTest, MakeNewFolderCreatesAndSelectsIt)
{
    CallbackLog log;
    log.start = utf16(folder);
    info.lpfn = CALLBACK_log;
    info.lParam = reinterpret_cast<LPARAM>(&log);
    script({clickOn(u"&Make New Folder"), clickOn(u"OK")});
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/New Folder"));
    EXPECT_EQ(pathOf(chosen), utf16(folder) + u"/New Folder");
    EXPECT_EQ(log.lastSelection, utf16(folder) + u"/New Folder");
    ILFree(chosen);
}

TEST_F(FolderDialogTest, WithoutNewDialogStyleThereIsNoNewFolderButton)
{
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // Starts as true so that the final check fails if the step never runs.
    bool hasButton = true;
    script({[&](HWND) {
                hasButton =
                    !test::findWindows(test::WindowQuery{u"BUTTON", u"&Make New Folder", std::nullopt, 0})
                         .empty();
            },
            clickOn(u"Cancel")});
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    EXPECT_FALSE(hasButton);
}

TEST_F(FolderDialogTest, DoubleClickEntersAndCancelGivesNull)
{
    CallbackLog log;
    log.start = utf16(folder) + u"/shows";
    info.lpfn = CALLBACK_log;
    info.lParam = reinterpret_cast<LPARAM>(&log);
    script({[&](HWND dialog) {
                for (HWND w : test::findWindows(byClass(u"SysListView32")))
                    if (IsChild(dialog, w)) {
                        // LVM_GETITEMRECT reads r.left as the part of the item wanted, and 0 asks
                        // for the whole bounds. Item 0 is "old", the one folder inside "shows".
                        RECT r{0, 0, 0, 0};
                        SendMessageW(w, 0x1000 + 14, 0, reinterpret_cast<LPARAM>(&r)); // LVM_GETITEMRECT
                        test::doubleClick(test::clientPoint(w, r.left + 10, (r.top + r.bottom) / 2));
                    }
            },
            pressKey(VK_ESCAPE)});
    // Escape gives null even though the double click had already moved the selection, which the
    // log still shows.
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    EXPECT_EQ(log.lastSelection, utf16(folder) + u"/shows/old");
}
