#include "halv/HalvernApp.h"

#include "AppTestSupport.h"
#include "graphics/ArtProvider.h"
#include "graphics/SkinManager.h"
#include "halv/PreviewServices.h"
#include "halv/ThemeManager.h"
#include "halv/profile/MediaFormats.h"
#include "orvo/Object.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "vantel/wx/preview/SkinManager.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::toWx;
using apptest::utf8;

// DirName makes the last component a directory, so "/t/music" becomes "/t/music/" with no file
// name. The wxFileName comparisons below need that form: built as a plain path, "music" would
// count as a file and compare unequal.
wxFileName folderOf(const fs::path& path)
{
    return wxFileName::DirName(toWx(path));
}

// Handles pending events 20 times with 10 ms pauses, at least 200 ms in total, because windows are
// laid out and painted from the event loop and not within the call that opens them. It waits for
// time, not for a condition.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

// What the user sees of a window, for a look after the run.
void saveScreenshot(wxWindow* window, const char* name)
{
    // Painting has to be done first: the blit copies whatever pixels the window has at that
    // moment.
    settle();
    wxClientDC screen(window);
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size);
    {
        // The inner block destroys the memory DC before SaveFile, since a bitmap should not be
        // used elsewhere while it is selected into a DC.
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    // With wxPATH_MKDIR_FULL missing parents are made too, and a folder that already exists is no
    // error.
    wxFileName::Mkdir(SHELL_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(shot.SaveFile(wxString(SHELL_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG));
}

// Members are destroyed in reverse order, so the temporary folder outlives m_app, and
// m_environment, made first, outlives both.
class AppServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder comes first because the app is given its path at creation. The path is kept
        // so that tests can change files below it while the app is alive.
        m_program = apptest::makeProgramFolder(m_dir.path());
        m_app = orvo::createObject<halv::CHalvernApp>(folderOf(m_program));
    }
    void TearDown() override { m_app.release(); }

    testsupport::ScopedUserFolders m_environment;
    testsupport::TempDir m_dir;
    fs::path m_program;
    orvo::P<halv::CHalvernApp> m_app;
};

// --- Help

// The page the help window shows and its text.
std::pair<std::string, std::string> shownHelpPage(halv::CHalvernApp& app)
{
    settle();
    wxHtmlHelpWindow* window = app.getHelpController()->GetHelpWindow();
    // Without a window the pair stays empty, so the caller's text checks fail with a message
    // instead of a null pointer being followed.
    if (!window || !window->GetHtmlWindow()) {
        return {};
    }
    wxHtmlWindow* html = window->GetHtmlWindow();
    // ToText gives the page as rendered, without tags. That is why a "<p>" in the result means the
    // page was taken for plain text.
    return {utf8(html->GetOpenedPage()), utf8(html->ToText())};
}

// A topic's dashes become underscores, so "a-b-c" opens a_b_c.htm. Nothing in the test writes the
// English book, so it relies on makeProgramFolder to supply one with that page.
TEST_F(AppServicesTest, HelpTopicOpensTheUnderscoredPageOfTheLanguagesBookOrTheEnglishOne)
{
    const fs::path lang = m_program / "lang";
    m_app->setLanguage("de-de");
    EXPECT_EQ(m_app->getHelpFile().GetFullPath(), toWx(lang / "Halvern-en-us.htb"));
    m_app->showHelpTopic("a-b-c");
    auto [page, text] = shownHelpPage(*m_app);
    // Just the end is compared, as the front depends on the temporary folder. "#zip:" is the
    // wxWidgets notation for a page inside an archive.
    EXPECT_TRUE(page.ends_with("/lang/Halvern-en-us.htb#zip:a_b_c.htm")) << page;
    EXPECT_NE(text.find("English a b c"), std::string::npos) << text;
    // Read as HTML, not shown as its source.
    EXPECT_EQ(text.find("<p>"), std::string::npos) << text;

    // Once the language has its own book, a new controller opens that one.
    apptest::writeHelpBook(lang / "Halvern-de-de.htb", "Deutsche Hilfe",
                           {{"welcome.htm", "<p>Willkommen</p>"}, {"a_b_c.htm", "<p>Deutsch a b c</p>"}});
    // The same code is set a second time on purpose: the book is chosen again, now that the German
    // file exists.
    m_app->setLanguage("de-de");
    EXPECT_EQ(m_app->getHelpFile().GetFullPath(), toWx(lang / "Halvern-de-de.htb"));
    m_app->showHelpTopic("a-b-c");
    std::tie(page, text) = shownHelpPage(*m_app);
    EXPECT_TRUE(page.ends_with("/lang/Halvern-de-de.htb#zip:a_b_c.htm")) << page;
    EXPECT_NE(text.find("Deutsch a b c"), std::string::npos) << text;
    if (wxWindow* top = wxGetTopLevelParent(m_app->getHelpController()->GetHelpWindow())) {
        saveScreenshot(top, "help_de_de_a_b_c.png");
    }

    // A code that is not a plain language code never names a file.
    fs::create_directories(lang / "x");
    apptest::writeHelpBook(lang / "x" / "Halvern-.htb", "Elsewhere", {{"a_b_c.htm", "<p>Elsewhere</p>"}});
    m_app->setLanguage("x/");
    EXPECT_EQ(m_app->getHelpFile().GetFullPath(), toWx(lang / "Halvern-en-us.htb"));
}

// --- File dialogs

// Answers a file dialog with a path and notes the folder it started in.
class FileDialogAnswer : public wxExpectModalBase<wxFileDialog, FileDialogAnswer> {
public:
    // A null startFolder means the caller does not want the folder. Otherwise the string must live
    // until the dialog has been answered. The path matters for wxID_OK alone.
    FileDialogAnswer(const wxString& path, int id, wxString* startFolder)
        : m_path(path), m_id(id), m_startFolder(startFolder)
    {
    }

protected:
    // The hook is const, so it reports through the caller's pointer and not through a member. The
    // folder is read before SetPath, because setting a path changes the dialog's directory as
    // well.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        if (m_startFolder) {
            *m_startFolder = dialog->GetDirectory();
        }
        if (m_id == wxID_OK) {
            dialog->SetPath(m_path);
            // GTK's chooser takes the name once it has read the folder.
            for (int i = 0; i < 300 && dialog->GetPath() != m_path; ++i) {
                // Gives the chooser up to 300 rounds of 10 ms, about three seconds, and stops as
                // soon as the path matches. If it never does, the id is returned all the same and
                // the test's own path checks fail.
                wxYield();
                wxMilliSleep(10);
            }
        }
        return m_id;
    }

private:
    wxString m_path;
    int m_id;
    wxString* m_startFolder;
};

// Three rounds share one app: a confirmed choice, a cancelled one and an unknown kind. Each starts
// from what the round before left behind, so their order matters.
TEST_F(AppServicesTest, OpenDialogsRememberTheFolderOfTheirKind)
{
    const fs::path music = m_dir.path() / "music";
    const fs::path elsewhere = m_dir.path() / "elsewhere";
    fs::create_directories(music);
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "song.mp3") << "x";
    m_app->setLastFolderFor("openMusic", folderOf(music));
    // Noted before the first dialog, to show later that a choice for "openMusic" leaves the folder
    // of another kind alone.
    const wxFileName projects = m_app->getLastFolderFor("loadProject");

    wxString started;
    wxArrayString chosen;
    // wxTEST_DIALOG evaluates the expression with a modal hook in place. The hook receives the
    // dialog instead of a user, and the test fails if the expected dialog does not appear.
    wxTEST_DIALOG(chosen = m_app->showOpenFileDialog(nullptr, "Open music", "", "*.*", false, 0, "openMusic"),
                  FileDialogAnswer(toWx(elsewhere / "song.mp3"), wxID_OK, &started));
    // ASSERT stops the test here, since chosen[0] would be out of range in an empty array.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(utf8(chosen[0]), (elsewhere / "song.mp3").string());
    EXPECT_EQ(wxFileName::DirName(started), folderOf(music));
    EXPECT_EQ(m_app->getLastFolderFor("openMusic"), folderOf(elsewhere));
    EXPECT_EQ(m_app->getLastFolderFor("loadProject"), projects);

    // Cancelled: nothing chosen, nothing remembered.
    wxTEST_DIALOG(chosen = m_app->showOpenFileDialog(nullptr, "Open music", "", "*.*", true, 0, "openMusic"),
                  FileDialogAnswer(wxString(), wxID_CANCEL, &started));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(wxFileName::DirName(started), folderOf(elsewhere));
    EXPECT_EQ(m_app->getLastFolderFor("openMusic"), folderOf(elsewhere));

    // Another kind starts in the home folder and remembers nothing.
    wxTEST_DIALOG(chosen = m_app->showOpenFileDialog(nullptr, "Open", "", "*.*", false, 0, "somethingElse"),
                  FileDialogAnswer(toWx(elsewhere / "song.mp3"), wxID_OK, &started));
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(wxFileName::DirName(started), wxFileName::DirName(wxGetHomeDir()));
    // The file just confirmed lies in "elsewhere", so getting the home folder here shows that
    // nothing was stored under the unknown kind.
    EXPECT_EQ(m_app->getLastFolderFor("somethingElse"), wxFileName::DirName(wxGetHomeDir()));
    EXPECT_EQ(m_app->getLastFolderFor("openMusic"), folderOf(elsewhere));
    EXPECT_EQ(m_app->getLastFolderFor("addFile"), m_app->getLastFolderFor("addFile"));
}

// Answers in place of wx's dialog and keeps what it was asked.
class RecordingFileDialog : public halv::IAlternativeFileDialog {
public:
    wxArrayString showOpenFileDialog(wxWindow*, const wxString& title, const wxString& extensions,
                                     const wxString& wildcard, bool multiple, int flag,
                                     const wxString& kind) override
    {
        // Joins the arguments in parameter order into one string, so a single comparison covers
        // them and also catches two that were swapped.
        asked.push_back(title + "|" + extensions + "|" + wildcard + "|" + (multiple ? "multiple" : "single") +
                        "|" + wxString::Format("%d", flag) + "|" + kind);
        return answer;
    }

    std::vector<wxString> asked;
    wxArrayString answer;
};

TEST_F(AppServicesTest, AnAlternativeOpenDialogGetsEveryArgumentAndItsChoiceIsRemembered)
{
    // This folder is never created on disk, so what the app remembers has to come from the chosen
    // paths themselves.
    const fs::path pictures = m_dir.path() / "pictures";
    RecordingFileDialog dialog;
    m_app->setAlternativeFileDialog(&dialog);
    const wxFileName before = m_app->getLastFolderFor("addFile");

    // The answer is still empty here, which has to count as a cancelled dialog: no files and no
    // change of folder.
    EXPECT_TRUE(m_app->showOpenFileDialog(nullptr, "Add", ".jpg;.png", "*.jpg", true, 3, "addFile").empty());
    EXPECT_EQ(m_app->getLastFolderFor("addFile"), before);

    dialog.answer.push_back(toWx(pictures / "a.jpg"));
    dialog.answer.push_back(toWx(pictures / "b.jpg"));
    const wxArrayString chosen =
        m_app->showOpenFileDialog(nullptr, "Add", ".jpg;.png", "*.jpg", true, 3, "addFile");
    // The app was given a plain pointer to a local object and outlives it, so the pointer is taken
    // back before the test ends.
    m_app->setAlternativeFileDialog(nullptr);
    EXPECT_EQ(chosen, dialog.answer);
    EXPECT_EQ(m_app->getLastFolderFor("addFile"), folderOf(pictures));
    ASSERT_EQ(dialog.asked.size(), 2u);
    // Index 1 is the second call, as the one with the empty answer was recorded too. The flag 3
    // and the bool true appear as "3" and "multiple".
    EXPECT_EQ(dialog.asked[1], "Add|.jpg;.png|*.jpg|multiple|3|addFile");
    EXPECT_EQ(m_app->getAlternativeFileDialog(), nullptr);
}

// The dialog has two results: the return value says whether it was confirmed, and the path comes
// back through the last argument. Neither round may touch the folder remembered for loading
// projects.
TEST_F(AppServicesTest, SaveDialogGivesThePathOnlyWhenConfirmed)
{
    const fs::path target = m_dir.path() / "out";
    fs::create_directories(target);
    const wxFileName remembered = m_app->getLastFolderFor("loadProject");

    wxFileName path;
    bool confirmed = false;
    wxString started;
    wxTEST_DIALOG(
        confirmed = m_app->showSaveFileDialog(nullptr, "Save", "show.halv", toWx(target), "*.halv", 0, path),
        FileDialogAnswer(toWx(target / "show.halv"), wxID_OK, &started));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(utf8(path.GetFullPath()), (target / "show.halv").string());
    EXPECT_EQ(wxFileName::DirName(started), folderOf(target));

    // The variable still holds the first round's result, so a marker replaces it. If the marker
    // survives, a cancelled dialog does not write to its output argument.
    path = wxFileName("unchanged");
    wxTEST_DIALOG(confirmed = m_app->showSaveFileDialog(nullptr, "Save", "show.halv", "", "*.halv", 0, path),
                  FileDialogAnswer(wxString(), wxID_CANCEL, nullptr));
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(path.GetFullPath(), wxFileName("unchanged").GetFullPath());
    EXPECT_EQ(m_app->getLastFolderFor("loadProject"), remembered);
}

// --- XRC

// Acknowledges a message box and keeps its text.
class MessageAnswer : public wxExpectModalBase<wxMessageDialog, MessageAnswer> {
public:
    explicit MessageAnswer(wxString* message) : m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        // Ends the modal call as the OK button would, so that loadXrc can carry on and return its
        // result.
        return wxID_OK;
    }

private:
    wxString* m_message;
};

TEST_F(AppServicesTest, ShippedXrcLoadsAndABrokenOneIsReported)
{
    // Without overwrite_existing, copy_file throws if the program folder already has this file.
    fs::copy_file(fs::path(VELMORA_DATA_DIR) / "skins/default/halv.xrc", m_program / "skins/default/halv.xrc",
                  fs::copy_options::overwrite_existing);
    EXPECT_TRUE(m_app->loadXrc());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "xrc");
    // wxXmlResource::Get() is one instance for the whole process, so the panel can be found here
    // only if loadXrc put the file into it.
    EXPECT_NE(wxXmlResource::Get()->LoadObject(frame, "ID_PANEL_EMPTY", "wxPanel"), nullptr);
    // Top-level windows are ended with Destroy and not with delete. The panel goes with the frame,
    // being its child.
    frame->Destroy();

    for (const char* broken : {"<resource><object class=\"wxPanel\"", "not xml at all", ""}) {
        SCOPED_TRACE(broken);
        testsupport::TempDir other;
        const fs::path program = apptest::makeProgramFolder(other.path());
        std::ofstream(program / "skins/default/halv.xrc", std::ios::trunc) << broken;
        // Each text gets its own folder and app, so nothing that an earlier app object loaded can
        // influence the result.
        orvo::P<halv::CHalvernApp> app = orvo::createObject<halv::CHalvernApp>(folderOf(program));
        wxString message;
        // Starts as true, so that a false afterwards can come from loadXrc alone.
        bool loaded = true;
        wxTEST_DIALOG(loaded = app->loadXrc(), MessageAnswer(&message));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(message, "Error loading XRC file");
    }

    // A missing file is reported the same way.
    fs::remove(m_program / "skins/default/halv.xrc");
    // A new app is needed because m_app has already loaded its XRC successfully above.
    orvo::P<halv::CHalvernApp> app = orvo::createObject<halv::CHalvernApp>(folderOf(m_program));
    wxString message;
    bool loaded = true;
    wxTEST_DIALOG(loaded = app->loadXrc(), MessageAnswer(&message));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(message, "Error loading XRC file");
}

TEST_F(AppServicesTest, InitialisationScansThemesAndSetsThePreviewsOverrideFolder)
{
    // The content is no real theme, yet the file is listed after onInit: the scan does not depend
    // on what is inside.
    std::ofstream(m_program / "themes/one.halvtheme") << "x";
    EXPECT_TRUE(m_app->onInit());
    ASSERT_EQ(m_app->getThemeManager()->getThemeFiles().size(), 1u);
    EXPECT_EQ(m_app->getThemeManager()->getThemeFiles()[0], toWx(m_program / "themes/one.halvtheme"));
    EXPECT_EQ(halv::previewSkinManager()->getOverrideFolder(), folderOf(m_program / "skins/default"));
    EXPECT_EQ(halv::previewSkinManager()->getSkinPath(), folderOf(m_program / "skins/wxpreview"));
    // The graphics library's art comes from skins/graphics.
    EXPECT_EQ(graphics::CSkinManager::getInstance()->getArtProvider()->getFolder().GetFullPath(),
              folderOf(m_program / "skins/graphics").GetFullPath());
}

// --- Logging

class RecordingLog : public orvo::CObject, public virtual wxutil::ILogManager {
public:
    // The three log methods differ in the tag they put in front, so a test can tell which one was
    // called: category "halv" with text "one" is kept as "info halv one".
    void logInfo(const wxString& category, const wxString& text) override { add("info", category, text); }
    void logError(const wxString& category, const wxString& text) override { add("error", category, text); }
    void log(const wxString& category, const wxString& text) override { add("text", category, text); }
    // The interface requires this method and the next, but the tests do not use them.
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }

    std::vector<std::string> entries;

private:
    void add(const char* kind, const wxString& category, const wxString& text)
    {
        entries.push_back(std::string(kind) + " " + utf8(category) + " " + utf8(text));
    }
};

TEST_F(AppServicesTest, LogEntriesGoToTheLogManagerOnceThereIsOne)
{
    EXPECT_FALSE(m_app->getLogManager());
    // Logged while there is no manager. The entry must neither fail nor be kept for later, which
    // is why the list below starts with "one".
    m_app->logInfo("dropped");
    orvo::P<RecordingLog> log = orvo::createObject<RecordingLog>();
    m_app->setLogManager(log);
    m_app->logInfo("one");
    m_app->logError("two");
    m_app->logText("three");
    // The calls pass just a text; the category "halv" is added by the app.
    EXPECT_EQ(log->entries, (std::vector<std::string>{"info halv one", "error halv two", "text halv three"}));
    // The cast is needed because the interface is a virtual base, so its address within the object
    // may differ from that of the RecordingLog itself.
    EXPECT_EQ(m_app->getLogManager().get(), static_cast<wxutil::ILogManager*>(log.get()));
}

// --- Output profiles

TEST_F(AppServicesTest, CatalogueIsTheFirstFileOfTheSortedListingWithoutHiddenOnes)
{
    const fs::path profile = m_program / "profile";
    const fs::path shipped = fs::path(VELMORA_DATA_DIR) / "profile/mediaformats.xml";
    // Nothing has been put into the profile folder yet, and that leaves the app without a
    // catalogue rather than with an empty one.
    m_app->loadOutputProfiles();
    EXPECT_FALSE(m_app->getMediaFormats());

    // Hidden files and folders are skipped; "b" follows "a".
    std::ofstream(profile / ".a-broken.xml") << "broken";
    fs::create_directories(profile / ".old");
    std::ofstream(profile / ".old/a.xml") << "broken";
    // This is the one file that can load, so getting a catalogue proves it was picked. The hidden
    // names sort before it, as a dot comes before letters, and b.xml sorts after it.
    fs::copy_file(shipped, profile / "a.xml");
    std::ofstream(profile / "b.xml") << "broken";
    m_app->loadOutputProfiles();
    ASSERT_TRUE(m_app->getMediaFormats());
    EXPECT_GT(m_app->getMediaFormats()->getFormatCount(), 0);

    // The first file decides, even when it does not load.
    std::ofstream(profile / "0.xml") << "broken";
    m_app->loadOutputProfiles();
    // "0.xml" sorts before "a.xml". The catalogue loaded a moment ago must be gone too: a failed
    // load does not leave the old one in place.
    EXPECT_FALSE(m_app->getMediaFormats());
}

// --- Settings through the application object

TESTSUPPORT_CHILD_ROLE(readSettingsBack)
{
    // The child builds a program folder of its own, in which no German book is written. Only the
    // stored settings are meant to carry over from the parent.
    testsupport::TempDir dir;
    const fs::path program = apptest::makeProgramFolder(dir.path());
    orvo::P<halv::CHalvernApp> app = orvo::createObject<halv::CHalvernApp>(folderOf(program));
    app->loadSettings("Software\\Corvanta\\Corvanta Velmora");
    // One line in a fixed order, which the parent compares as a whole. A new field has to be added
    // on both sides.
    std::printf("%d %s %d %s %s\n", app->getAspectRatio(), utf8(app->getLanguage()).c_str(),
                app->getLastQualitySliderPosition(),
                utf8(app->getLastFolderFor("openMusic").GetFullPath()).c_str(),
                utf8(app->getHelpFile().GetFullName()).c_str());
    return 0;
}

TEST_F(AppServicesTest, SettingsSavedByTheApplicationAreReadBackInANewProcess)
{
    const fs::path music = m_dir.path() / "music";
    fs::create_directories(music);
    // This book exists in the parent's folder alone. It shows that the help file is worked out
    // from the reader's program folder and is not itself a saved setting.
    apptest::writeHelpBook(m_program / "lang/Halvern-de-de.htb", "Deutsche Hilfe",
                           {{"welcome.htm", "<p>W</p>"}});
    m_app->setAspectRatio(2);
    m_app->setLanguage("de-de");
    m_app->setLastQualitySliderPosition(80);
    m_app->setLastFolderFor("openMusic", folderOf(music));
    m_app->saveSettings("Software\\Corvanta\\Corvanta Velmora");

    testsupport::ChildOptions options;
    // Needed for readLine: without the pipe the parent could not see what the child prints.
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("readSettingsBack", {}, options);
    // For a folder /t/music the line reads "2 de-de 80 /t/music/ Halvern-en-us.htb": the language
    // is German as saved, the book English because the child has no other.
    EXPECT_EQ(child.readLine(), "2 de-de 80 " + utf8(folderOf(music).GetFullPath()) + " Halvern-en-us.htb");
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
