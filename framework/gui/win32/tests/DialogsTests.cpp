/*
 * Runs the file, folder and message box dialogs for real and answers them with simulated keys and
 * clicks. run() returns only when its dialog closes, so a test first passes its steps to script(),
 * which plays them from the idle hook while a dialog is visible. Afterwards the test reads the
 * outcome from the dialog object, with URIs turned into plain paths for comparison. The fixture
 * supplies a fresh folder with three files and an owner window, and forced call failures cover the
 * error paths.
 */
#include "CTestWindow.h"
#include "orvo/Array.h"
#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/gui/CFileDialogFilter.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CommonDialogs.h"
#include "orvo/win32/PlatformBinding.h"
#include "winapi/comdlg32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;

// Builds the string from the length, not up to a terminator, and copies it, so the result outlives
// the temporary UTF-16 text.
std::u16string u16(const String& text)
{
    const String wide = text.toUTF16();
    const auto* data = static_cast<const char16_t*>(wide->getData());
    return std::u16string(data, data + wide->getLength());
}

// Narrows each UTF-16 unit to one char, which is right only for ASCII paths such as those used
// here.
std::string pathOf(const P<IURI>& uri)
{
    const std::u16string path = u16(uriToPath(uri.get(), false));
    return std::string(path.begin(), path.end());
}

// Uses the enumeration up, so a caller needs a fresh one to read the files again.
std::vector<std::string> pathsOf(IConstEnum* files)
{
    std::vector<std::string> paths;
    while (files->hasNext()) {
        PC<IBase> entry = files->next();
        paths.push_back(pathOf(P<IURI>(dynamicCast<IURI>(const_cast<IBase*>(entry.get())))));
    }
    return paths;
}

// "#32770" is the window class of standard dialogs, message boxes included, so this finds either
// kind. It gives the first visible one, or null when none is shown.
wa::HWND shownDialog()
{
    for (wa::HWND w : wa::test::findWindows({u"#32770", std::nullopt, std::nullopt, 0})) {
        if (wa::IsWindowVisible(w)) {
            return w;
        }
    }
    return nullptr;
}

// Searches all windows by exact text and keeps the one inside the dialog, at any depth. The text
// includes the mnemonic sign, as in "&Yes". When nothing matches, the test is marked failed but
// goes on, and the caller gets (0, 0).
wa::POINT controlCentre(wa::HWND dialog, const std::u16string& text)
{
    for (wa::HWND w : wa::test::findWindows({u"", text, std::nullopt, 0})) {
        if (wa::IsChild(dialog, w)) {
            wa::RECT r{};
            wa::GetWindowRect(w, &r);
            return wa::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    }
    ADD_FAILURE() << "no such control";
    return wa::POINT{0, 0};
}

using Step = std::function<void(wa::HWND dialog)>;

// The keys go to whatever has the focus, so the dialog handle is not used; Return then presses the
// default button. The name is captured by value because the step runs long after this call.
Step typeName(std::u16string name)
{
    return [name](wa::HWND) {
        wa::test::typeText(name);
        wa::test::key(wa::VK_RETURN);
    };
}

// The position is looked up when the step runs, as the dialog does not exist yet when the script
// is written.
Step clickOn(std::u16string text)
{
    return [text](wa::HWND dialog) { wa::test::click(controlCentre(dialog, text)); };
}

P<gui::IFileDialogFilter> filterOf(const char* description, std::vector<const char*> patterns)
{
    P<IArray> list = createArray();
    for (const char* pattern : patterns) {
        IArray::appendObject(list.get(), String(pattern).get());
    }
    return createObject<gui::CFileDialogFilter>(description, list.get());
}

// A temporary folder with "b.txt", "c.txt" and "d.png", and an owner window.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array rather than a pointer to a literal, because mkdtemp writes the final name over
        // the X characters.
        char pattern[] = "/tmp/velmora-gui-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"b.txt", "c.txt", "d.png"}) {
            std::ofstream(folder + "/" + name) << "data";
        }
        system = gui::getWindowSystem();
        owner = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
        owner->link();
        wa::test::pump();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must go before the fixture does.
        wa::test::setIdleHook(nullptr);
        owner = nullptr;
        std::filesystem::remove_all(folder);
    }

    // Each step runs once, in order, while a dialog is shown.
    void script(std::vector<Step> steps)
    {
        // Replaces the steps and starts again at the first, so one test can script several runs.
        // Steps may capture the test's locals by reference, since they run inside run(). They must
        // end by closing the dialog: once they are used up the hook does nothing, and run() would
        // keep waiting.
        m_steps = std::move(steps);
        m_next = 0;
        wa::test::setIdleHook([this] {
            wa::HWND dialog = shownDialog();
            if (dialog && m_next < m_steps.size()) {
                // Copied and counted before the call, because a step can open a nested dialog
                // whose own message loop calls this hook again. The inner call must get the next
                // step, not the same one.
                const Step step = m_steps[m_next++];
                step(dialog);
            }
        });
    }

    P<IURI> uriOf(const std::string& path) { return pathToURI(String(path.c_str())); }

    P<gui::win32::CFileDialog> fileDialog(std::int32_t mode, std::int32_t options)
    {
        // The trailing slash makes the start a folder; without it the last part would be taken as
        // the file.
        P<gui::win32::CFileDialog> dialog = createObject<gui::win32::CFileDialog>(
            mode, options, nullptr, String(null), uriOf(folder + "/").get());
        dialog->setParentWindow(owner.get());
        return dialog;
    }

    // Declared first, so it is built before the window system and the owner and destroyed after
    // them.
    wa::test::Harness harness;
    std::string folder;
    P<gui::IWindowSystem> system;
    P<CTestWindow> owner;

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

TEST_F(Dialogs, FiltersGiveTheTypeListAndTheChosenIndexComesBack)
{
    P<gui::win32::CFileDialog> dialog = fileDialog(0, 0);
    dialog->addFilter(filterOf("Images", {"*.png", "*.jpg"}).get());
    dialog->insertFilter(-1, filterOf("Text", {"*.txt"}).get());
    // Something that is no filter may sit in the list: it keeps its place, but the type list skips
    // it and getFilter() gives null for it.
    dialog->insertFilter(1, String("not a filter").get());
    // The length must be given, as the text would otherwise end at its first zero: 7 + 12 for the
    // images, 5 + 6 for the text files, and 1 for the closing zero make 31.
    const std::u16string expected = std::u16string(u"Images\0*.png;*.jpg\0Text\0*.txt\0\0", 31);
    EXPECT_EQ(dialog->buildFilterList(), expected);
    EXPECT_EQ(dialog->getFilter(1), nullptr);
    // Takes out the entry that is no filter, so that index 1 now means "Text" both here and in the
    // dialog's list.
    dialog->removeFilterAt(1);
    ASSERT_EQ(dialog->getFilterCount(), 2);

    dialog->setFilterIndex(1);
    wa::LRESULT preselected = -1;
    script({[&](wa::HWND shown) {
                wa::HWND types = wa::GetDlgItem(shown, 1005);
                preselected = wa::SendMessageW(types, wa::CB_GETCURSEL, 0, 0);
                wa::SendMessageW(types, wa::CB_SETCURSEL, 0, 0);
                // CB_SETCURSEL does not notify the parent, so the change is announced by hand as a
                // user's choice would be.
                wa::SendMessageW(shown, wa::WM_COMMAND, wa::MAKEWPARAM(1005, wa::CBN_SELCHANGE),
                                 reinterpret_cast<wa::LPARAM>(types));
            },
            typeName(u"d.png")});
    ASSERT_TRUE(dialog->run());
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(dialog->getFilterIndex(), 0);
}

TEST_F(Dialogs, ASingleChoiceGivesItsFolderAndOneFile)
{
    P<gui::win32::CFileDialog> dialog = fileDialog(0, 0);
    script({typeName(u"b.txt")});
    ASSERT_TRUE(dialog->run());
    EXPECT_EQ(pathOf(dialog->getFolder()), folder + "/");
    EXPECT_EQ(pathsOf(dialog->getFiles().get()), (std::vector<std::string>{folder + "/b.txt"}));
    EXPECT_EQ(pathOf(dialog->getFile()), folder + "/b.txt");
    // Without filters the index stays 0.
    EXPECT_EQ(dialog->getFilterIndex(), 0);

    // The result is the next run's start: the name field shows the file.
    std::u16string field;
    script({[&](wa::HWND shown) {
        char16_t text[512] = {};
        wa::GetWindowTextW(wa::GetDlgItem(shown, 1004), text, 512);
        field = text;
        wa::test::key(wa::VK_ESCAPE);
    }});
    EXPECT_FALSE(dialog->run());
    // Looks for the name within the field, so the test holds whether the dialog shows a bare name
    // or a full path.
    EXPECT_NE(field.find(u"b.txt"), std::u16string::npos);
}

TEST_F(Dialogs, AMultipleChoiceGivesTheFolderAndTheFilesInOrder)
{
    P<gui::win32::CFileDialog> dialog = fileDialog(0, 2);
    // With option 2 several names can be typed, each in quotes and parted by a space; getFile()
    // then gives the first.
    script({typeName(u"\"b.txt\" \"c.txt\"")});
    ASSERT_TRUE(dialog->run());
    EXPECT_EQ(pathOf(dialog->getFolder()), folder + "/");
    EXPECT_EQ(pathsOf(dialog->getFiles().get()),
              (std::vector<std::string>{folder + "/b.txt", folder + "/c.txt"}));
    EXPECT_EQ(pathOf(dialog->getFile()), folder + "/b.txt");
}

TEST_F(Dialogs, SavingAppendsTheDefaultExtensionToNamesWithoutADot)
{
    struct Case {
        std::int32_t mode;
        const char16_t* typed;
        std::string result;
    };
    // Mode 1 saves and mode 0 opens. "notes" gets the extension, "notes.v2" keeps its own because
    // it has a dot, and "b" is returned as typed when opening, although the folder holds only
    // "b.txt".
    for (const Case& c :
         {Case{1, u"notes", "notes.txt"}, Case{1, u"notes.v2", "notes.v2"}, Case{0, u"b", "b"}}) {
        P<gui::win32::CFileDialog> dialog = fileDialog(c.mode, 0);
        dialog->setDefaultExtension(".txt");
        script({typeName(c.typed)});
        ASSERT_TRUE(dialog->run());
        EXPECT_EQ(pathOf(dialog->getFile()), folder + "/" + c.result);
    }
}

TEST_F(Dialogs, TheOverwritePromptUnlessOptionOne)
{
    for (std::int32_t options : {0, 1}) {
        P<gui::win32::CFileDialog> dialog = fileDialog(1, options);
        int boxes = 0;
        // The second step runs only if another dialog turns up. With option 1 the file dialog
        // closes at once, the step is left over and the count stays 0.
        script({typeName(u"b.txt"), [&](wa::HWND box) {
                    // The prompt is a message box over the file dialog.
                    ++boxes;
                    // Alt+Y is the mnemonic of the Yes button, so the answer does not depend on
                    // which dialog handle the hook passed.
                    wa::test::keyDown(wa::VK_MENU);
                    wa::test::key('Y');
                    wa::test::keyUp(wa::VK_MENU);
                }});
        ASSERT_TRUE(dialog->run()) << options;
        EXPECT_EQ(boxes, options == 0 ? 1 : 0) << options;
        EXPECT_EQ(pathOf(dialog->getFile()), folder + "/b.txt");
    }
}

TEST_F(Dialogs, CancelLeavesEverythingAndFailuresRaise)
{
    P<gui::win32::CFileDialog> dialog = fileDialog(0, 0);
    dialog->addFilter(filterOf("Text", {"*.txt"}).get());
    dialog->setFilterIndex(0);
    dialog->setFile(uriOf(folder + "/c.txt").get());
    script({clickOn(u"Cancel")});
    EXPECT_FALSE(dialog->run());
    EXPECT_EQ(pathOf(dialog->getFolder()), folder + "/");
    EXPECT_EQ(pathOf(dialog->getFile()), folder + "/c.txt");
    // getFiles() reports what a run has chosen, so the file set beforehand does not appear in it.
    EXPECT_FALSE(dialog->getFiles()->hasNext());
    EXPECT_EQ(dialog->getFilterIndex(), 0);

    wa::test::failCall("GetOpenFileNameW", wa::FNERR_BUFFERTOOSMALL);
    try {
        dialog->run();
        ADD_FAILURE() << "no error";
    } catch (const CError& error) {
        // 12291 is FNERR_BUFFERTOOSMALL (0x3003) in decimal, so the message must carry the
        // dialog's own error code.
        EXPECT_NE(u16(error.getText()).find(u"12291"), std::u16string::npos);
    }
    // Cleared first, so that the next exception can only come from the check of the path.
    wa::test::failCall("GetOpenFileNameW", 0);

    // A start path that does not fit the buffer is refused before the dialog.
    dialog->setFile(uriOf("/" + std::string(40000, 'a')).get());
    EXPECT_THROW(dialog->run(), CInvalidArgError);
}

TEST_F(Dialogs, TheFolderDialogPreselectsTheSetFolder)
{
    std::filesystem::create_directory(folder + "/shows");
    P<gui::win32::CFolderDialog> dialog = createObject<gui::win32::CFolderDialog>("Choose");
    dialog->setParentWindow(owner.get());
    EXPECT_EQ(dialog->getFolder(), nullptr);
    dialog->setFolder(uriOf(folder + "/shows").get());
    std::u16string field;
    script({[&](wa::HWND shown) {
        // Must happen before OK is clicked, since the edit field goes away with the dialog.
        for (wa::HWND w : wa::test::findWindows({u"EDIT", std::nullopt, std::nullopt, 0})) {
            if (wa::IsChild(shown, w)) {
                char16_t text[512] = {};
                wa::GetWindowTextW(w, text, 512);
                field = text;
            }
        }
        wa::test::click(controlCentre(shown, u"OK"));
    }});
    ASSERT_TRUE(dialog->run());
    const std::string expected = folder + "/shows";
    EXPECT_EQ(field, std::u16string(expected.begin(), expected.end()));
    // Compares only the beginning, as the folder may come back with a trailing slash.
    EXPECT_EQ(pathOf(dialog->getFolder()).substr(0, expected.size()), expected);

    P<IURI> before = dialog->getFolder();
    script({clickOn(u"Cancel")});
    EXPECT_FALSE(dialog->run());
    // Compares the pointers: after Cancel the dialog must still hold the very same object, not an
    // equal one.
    EXPECT_EQ(dialog->getFolder().get(), before.get());
}

TEST_F(Dialogs, MessageBoxesAnswerWithTheirResultCodes)
{
    struct Case {
        std::int32_t buttons;
        const char16_t* answer;
        std::int32_t result;
    };
    // Cases are the button set, the button clicked and the result. Abort and Cancel share the
    // result 1; the others are OK 0, Yes 2, No 3, Retry 4 and Ignore 5.
    for (const Case& c :
         {Case{5, u"&Abort", 1}, Case{1, u"Cancel", 1}, Case{3, u"&Yes", 2}, Case{2, u"&No", 3},
          Case{4, u"&Retry", 4}, Case{5, u"&Ignore", 5}, Case{0, u"OK", 0}}) {
        P<gui::win32::CMessageBox> box = createObject<gui::win32::CMessageBox>("Title", "Text", 1, c.buttons);
        box->setOwnedParentWindow(owner.get());
        EXPECT_EQ(box->getResult(), -1);
        script({clickOn(c.answer)});
        EXPECT_EQ(box->run(), c.result) << c.buttons;
        EXPECT_EQ(box->getResult(), c.result);
    }
    EXPECT_EQ(gui::win32::CMessageBox::styleOf(2, 3), wa::MB_ICONWARNING | wa::MB_YESNOCANCEL);
    // The arguments are the icon and the button set; values out of range fall back to the
    // information icon and a single OK button.
    EXPECT_EQ(gui::win32::CMessageBox::styleOf(9, 9), wa::MB_ICONINFORMATION | wa::MB_OK);

    P<gui::win32::CMessageBox> failing = createObject<gui::win32::CMessageBox>("Title", "Text", 0, 0);
    wa::test::failCall("MessageBoxW", wa::ERROR_INVALID_PARAMETER);
    EXPECT_THROW(failing->run(), CError);
    // A failed run leaves -1, the same value as before any run.
    EXPECT_EQ(failing->getResult(), -1);
}

TEST_F(Dialogs, TheFactoriesMakeTheDialogs)
{
    P<gui::IMessageBoxFactory> boxes = gui::getMessageBoxFactory();
    ASSERT_NE(boxes, nullptr);
    // show() runs the box itself and returns its result, so the answer must be scripted first. The
    // factories below only build their dialogs and need no script.
    script({clickOn(u"&Yes")});
    EXPECT_EQ(boxes->show(nullptr, owner.get(), "Question", "Go on?", 1, 2), 2);

    P<IBase> files = system->getCoreWindowFactory(gui::factory::kFileDialog);
    P<gui::IFileDialog> dialog = checkedCast<gui::IFileDialogFactory>(files.get())
                                     ->create(1, 1, uriOf(folder + "/b.txt").get(), ".txt", nullptr);
    EXPECT_EQ(dialog->getMode(), 1);
    EXPECT_EQ(dialog->getOptions(), 1);
    EXPECT_EQ(u16(dialog->getDefaultExtension()), u".txt");
    EXPECT_EQ(pathOf(dialog->getFile()), folder + "/b.txt");
    // The start "b.txt" has no trailing slash, so it went to the file and the folder stayed empty.
    EXPECT_TRUE(dialog->getFolder()->isEmpty());

    P<IBase> folders = system->getCoreWindowFactory(gui::factory::kFolderDialog);
    P<gui::IFolderDialog> browser = checkedCast<gui::IFolderDialogFactory>(folders.get())->create("Pick");
    EXPECT_EQ(u16(browser->getTitle()), u"Pick");
}

} // namespace
