/*
 * Runs the open and save dialogs on a real temporary folder and checks the record, buffer and
 * error code they leave. The calls are modal, so a test first hands script() the steps to play
 * while the dialog is up. The steps copy what they see into locals, and the checks follow once the
 * call has returned. The fixture fills ofn with working values and a test changes only what it is
 * about. A step gets the window it acts on, which may be a message box over the dialog.
 */
#include "DialogsTests.h"

#include "winapi/comctl32/listview.h"
#include "winapi/comdlg32.h"
#include "winapi/kernel32/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace dialogstest;

namespace {

std::u16string utf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end()); // ASCII paths
}

// A temporary folder with "a.txt", "b.txt", "c.png", a hidden ".h.txt" and a
// folder "sub".
class FileDialogTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // mkdtemp writes the final name over the Xs, so this has to be a writable array.
        char pattern[] = "/tmp/velmora-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"a.txt", "b.txt", "c.png", ".h.txt"})
            std::ofstream(folder + "/" + name) << "data";
        std::filesystem::create_directory(folder + "/sub");
        std::ofstream(folder + "/sub/inner.txt") << "data";
        buffer.assign(512, u'\0');
        ofn = OPENFILENAMEW{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        // Pairs of label and pattern, each closed by a null. The literal's own terminator adds the
        // second null that ends the list.
        ofn.lpstrFilter = u"Text files\0*.txt;*.md\0All files\0*\0";
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        // ofn holds only pointers, so the folder text and the buffer are members that outlive the
        // call; resizing either would leave ofn pointing at freed memory.
        initialDir = utf16(folder);
        ofn.lpstrInitialDir = initialDir.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    }
    void TearDown() override
    {
        DialogsTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Returns null for a window without a list view, which is how the tests tell the file dialog
    // from a message box.
    static HWND listOf(HWND dialog)
    {
        for (HWND w : test::findWindows(byClass(WC_LISTVIEWW)))
            if (IsChild(dialog, w))
                return w;
        return nullptr;
    }
    // Names come back in display order, so comparing the result also checks the sorting.
    static std::vector<std::u16string> listed(HWND dialog)
    {
        HWND list = listOf(dialog);
        std::vector<std::u16string> names;
        const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char16_t text[MAX_PATH] = {};
            LVITEMW item{};
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            names.emplace_back(text);
        }
        return names;
    }
    static POINT itemPoint(HWND dialog, const std::u16string& name)
    {
        const std::vector<std::u16string> names = listed(dialog);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                // LVM_GETITEMRECT reads the wanted part from the left field, so LVIR_LABEL goes in
                // there before the call overwrites it with the rectangle.
                RECT r{LVIR_LABEL, 0, 0, 0};
                SendMessageW(listOf(dialog), LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
                return test::clientPoint(listOf(dialog), r.left + 10, (r.top + r.bottom) / 2);
            }
        ADD_FAILURE() << "not listed";
        return POINT{0, 0};
    }
    static std::u16string text(HWND window)
    {
        char16_t buffer[1024] = {};
        GetWindowTextW(window, buffer, 1024);
        return buffer;
    }
    // The text of the box's message (its STATIC without an icon).
    static std::u16string boxText(HWND box)
    {
        for (HWND w : test::findWindows(byClass(u"STATIC")))
            if (IsChild(box, w) && !text(w).empty())
                return text(w);
        return {};
    }
    // The name is captured by copy because the step runs after this function has returned. Nothing
    // sets the focus, so the name field must already have it when the step starts.
    static Step typeName(std::u16string name)
    {
        return [name](HWND) {
            test::typeText(name);
            test::key(VK_RETURN);
        };
    }

    std::string folder;
    std::u16string initialDir;
    std::vector<char16_t> buffer;
    OPENFILENAMEW ofn{};
};

} // namespace

TEST_F(FileDialogTest, TextFilterListsFoldersThenTextsAndCtrlSelectsTwo)
{
    ofn.Flags |= OFN_ALLOWMULTISELECT;
    std::vector<std::u16string> names;
    std::u16string nameField;
    std::u16string title;
    script({[&](HWND dialog) {
                names = listed(dialog);
                title = text(dialog);
                test::click(itemPoint(dialog, u"a.txt"));
                test::keyDown(VK_CONTROL);
                test::click(itemPoint(dialog, u"b.txt"));
                // Ctrl is released within the step, so the click on "&Open" in the next one is a
                // plain click.
                test::keyUp(VK_CONTROL);
            },
            [&](HWND dialog) {
                nameField = text(GetDlgItem(dialog, 1004));
                test::click(controlCentre(dialog, u"&Open"));
            }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // "c.png" does not match the filter, and ".h.txt" does but is hidden. The folder is listed
    // whatever the pattern.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"sub", u"a.txt", u"b.txt"}));
    EXPECT_EQ(title, u"Open");
    EXPECT_EQ(nameField, u"\"a.txt\" \"b.txt\"");
    // Folder, null, names separated by nulls, then two nulls: one ends the last name, the other
    // the list. It is put together from pieces because a string built from a single literal would
    // stop at the first null.
    const std::u16string expected = utf16(folder) + u'\0' + u"a.txt" + u'\0' + u"b.txt" + u'\0' + u'\0';
    EXPECT_EQ(std::u16string(buffer.data(), expected.size()), expected);
    // The folder path has 27 characters, so index 27 holds the null and the first name starts at
    // 28.
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, SingleChoiceGivesPathOffsetsAndTitle)
{
    char16_t title[MAX_PATH] = {};
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;
    // The index counts from 1, so 2 is "All files" and "c.png" is listed.
    ofn.nFilterIndex = 2;
    std::vector<std::u16string> names;
    script({[&](HWND dialog) {
        names = listed(dialog);
        test::doubleClick(itemPoint(dialog, u"c.png"));
    }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"sub", u"a.txt", u"b.txt", u"c.png"}));
    const std::u16string path = utf16(folder) + u"/c.png";
    EXPECT_EQ(std::u16string(buffer.data()), path);
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    // Points at the character after the dot: with the name at 28, "c" is 28, the dot 29 and "png"
    // starts at 30.
    EXPECT_EQ(ofn.nFileExtension, folder.size() + 1 + 2);
    EXPECT_EQ(std::u16string(title), u"c.png");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, FoldersAreEnteredAndTypedPatternsFilter)
{
    std::vector<std::u16string> inSub;
    std::vector<std::u16string> filtered;
    script({[&](HWND dialog) { test::doubleClick(itemPoint(dialog, u"sub")); },
            [&](HWND dialog) {
                inSub = listed(dialog);
                test::click(controlCentre(dialog, u"Up"));
            },
            [&](HWND dialog) {
                // The previous step clicked "Up", so the focus is put back on the name field
                // before typing.
                SetFocus(GetDlgItem(dialog, 1004));
                test::typeText(u"*.png");
                test::key(VK_RETURN);
            },
            [&](HWND dialog) {
                filtered = listed(dialog);
                test::key(VK_ESCAPE);
            }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(inSub, (std::vector<std::u16string>{u"inner.txt"}));
    // The typed pattern filters files only, so "sub" stays in the list.
    EXPECT_EQ(filtered, (std::vector<std::u16string>{u"sub", u"c.png"}));
}

TEST_F(FileDialogTest, TooSmallBufferTellsTheNeededLength)
{
    ofn.nMaxFile = 10;
    script({typeName(u"a.txt")});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The needed length is split over the first two units, low word first. For "a.txt" it is 27 +
    // 1 + 5 characters plus the terminator, 34, which is the folder's 27 plus 7.
    const DWORD needed = buffer[0] | (static_cast<DWORD>(buffer[1]) << 16);
    EXPECT_EQ(needed, folder.size() + 7);
    EXPECT_EQ(buffer[10], u'\0'); // nothing beyond nMaxFile
}

TEST_F(FileDialogTest, CancelIsNoFailure)
{
    script({[](HWND dialog) { test::click(controlCentre(dialog, u"Cancel")); }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // The call returns FALSE for a cancel as well as for an error; only the code 0 tells them
    // apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(FileDialogTest, SaveAppendsTheDefaultExtension)
{
    ofn.lpstrDefExt = u"txt";
    std::u16string title;
    script({[&](HWND dialog) {
        title = text(dialog);
        test::typeText(u"notes");
        test::key(VK_RETURN);
    }});
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(title, u"Save As");
    EXPECT_EQ(std::u16string(buffer.data()), utf16(folder) + u"/notes.txt");
    // The extension was added, not typed: "notes" takes 28 to 32, the dot is 33 and "txt" starts
    // at 34.
    EXPECT_EQ(ofn.nFileExtension, folder.size() + 1 + 6);
}

TEST_F(FileDialogTest, OverwritePromptNoStaysYesReturns)
{
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    std::u16string question;
    int fileDialogSteps = 0;
    // The name is typed once. "No" leads back to the dialog with the name still in the field, so
    // Return alone raises the question again, and "Yes" then ends the call.
    script({typeName(u"a.txt"),
            [&](HWND box) {
                question = boxText(box);
                altKey('N');
            },
            [&](HWND dialog) {
                // Counts only if the window has a file list, which proves that "No" led back to
                // the dialog and not to another box.
                fileDialogSteps += listOf(dialog) != nullptr;
                test::key(VK_RETURN);
            },
            [&](HWND) { altKey('Y'); }});
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(question, u"a.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(fileDialogSteps, 1);
    EXPECT_EQ(std::u16string(buffer.data()), utf16(folder) + u"/a.txt");
}

TEST_F(FileDialogTest, MissingFileWarnsAndStays)
{
    ofn.Flags |= OFN_FILEMUSTEXIST;
    std::u16string warning;
    bool stayed = false;
    script({typeName(u"missing.txt"),
            [&](HWND box) {
                warning = boxText(box);
                test::key(VK_RETURN);
            },
            [&](HWND dialog) {
                stayed = listOf(dialog) != nullptr;
                test::key(VK_ESCAPE);
            }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(warning, u"missing.txt\nFile not found.\nCheck the file name and try again.");
    EXPECT_TRUE(stayed);
}

TEST_F(FileDialogTest, StartNameIsReadUpToNMaxFileOnly)
{
    // There is no terminator within the first 8 units. The vector goes on with more of the same
    // letter, so reading too far would show up as a longer name.
    std::vector<char16_t> unterminated(40, u'x');
    ofn.lpstrFile = unterminated.data();
    ofn.nMaxFile = 8;
    std::u16string shown;
    script({[&](HWND dialog) {
        shown = text(GetDlgItem(dialog, 1004));
        test::key(VK_ESCAPE);
    }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(shown, u"xxxxxxxx");
    EXPECT_EQ(unterminated[8], u'x');
}

TEST_F(FileDialogTest, StartFolderComesFromTheFilesFolderPart)
{
    const std::u16string start = utf16(folder) + u"/sub/inner.txt";
    // The rest of the buffer is zero, so the copied path is terminated. Its folder part must win
    // over lpstrInitialDir, which still names the parent folder.
    std::copy(start.begin(), start.end(), buffer.begin());
    std::u16string lookIn;
    std::u16string name;
    script({[&](HWND dialog) {
        lookIn = text(GetDlgItem(dialog, 1001));
        name = text(GetDlgItem(dialog, 1004));
        // Return accepts the name already filled in, so the same path comes back.
        test::key(VK_RETURN);
    }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(lookIn, utf16(folder) + u"/sub");
    EXPECT_EQ(name, u"inner.txt");
    EXPECT_EQ(std::u16string(buffer.data()), start);
}

TEST_F(FileDialogTest, RefusedRecordsFailWithTheirErrors)
{
    struct Case {
        DWORD size;
        DWORD flags;
        DWORD error;
    };
    const Case cases[] = {
        {sizeof(OPENFILENAMEW) - 4, 0, CDERR_STRUCTSIZE},
        {88, 0, CDERR_STRUCTSIZE},
        {sizeof(OPENFILENAMEW), OFN_ENABLEHOOK, CDERR_NOHOOK},
        {sizeof(OPENFILENAMEW), OFN_ENABLETEMPLATE, CDERR_NOTEMPLATE},
    };
    for (const Case& c : cases) {
        ofn.lStructSize = c.size;
        ofn.Flags = OFN_EXPLORER | c.flags;
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
    // No script was set for the refused records, so they have to fail before a dialog appears.
    EXPECT_EQ(shownDialog(), nullptr);
    // The older size is accepted.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.Flags = OFN_EXPLORER;
    script({pressKey(VK_ESCAPE)});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // A refusal would return FALSE as well; the finished script shows that the dialog did open and
    // took the Escape.
    EXPECT_TRUE(scriptDone());
}
