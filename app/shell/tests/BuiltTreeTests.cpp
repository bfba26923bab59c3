// The application object as the program makes it: halv::getApp over the
// data tree the build mirrors beside the executables.

#include "halv/HalvernApp.h"

#include "graphics/GraphicElement.h"

#include "AppTestSupport.h"
#include "common/dialog/wx/SkinManager.h"
#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "halv/JUXVideoManager.h"
#include "halv/JUXVideoServices.h"
#include "halv/PluginManager.h"
#include "halv/TarvelHandler.h"
#include "halv/profile/MediaFormats.h"
#include "orvo/Random.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using apptest::toWx;
using apptest::utf8;

// Runs in a child process and reports through its exit status. The body returns an int, so gtest's
// ASSERT macros, which return without a value, cannot be used here; each pointer or count is
// checked with EXPECT and then guarded by an if before it is used.
TESTSUPPORT_CHILD_ROLE(builtTree)
{
    const wxFileName data = wxFileName::DirName(VELMORA_DATA_DIR);
    EXPECT_EQ(halv::getDefaultProgramFolder().GetFullPath(), data.GetFullPath());
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    EXPECT_EQ(app->getProgramFolder().GetFullPath(), data.GetFullPath());
    EXPECT_TRUE(app->onInit());
    // onInit registered the element factories that exist.
    for (const char* type : {"animation-image", "skin-button", "movie-image", "tovrin-state-button-action"}) {
        // The catch turns a throwing factory into a failure that names the type, so the loop still
        // tries the remaining types.
        try {
            EXPECT_TRUE(graphics::CSheetItemFormat::NewInstance(type)) << type;
        } catch (const std::exception& error) {
            ADD_FAILURE() << type << ": " << error.what();
        }
    }
    // A document with a disc menu's movie image reads back.
    {
        auto document = graphics::CGraphicDocument::create();
        document->addElement(graphics::CSheetItemFormat::NewInstance("movie-image"));
        auto store = graphics::CBase64Resources::create();
        wxXmlNode node(wxXML_ELEMENT_NODE, "document");
        // Writing and reading go through the same resource store, so data the XML only refers to
        // can be found again by the second document.
        document->writeXml(&node, store.get());
        auto read = graphics::CGraphicDocument::create();
        read->readXml(&node, store.get());
        EXPECT_EQ(read->getElementCount(), 1);
        // EXPECT does not stop the run, so element 0 is touched only when the count is right.
        if (read->getElementCount() == 1) {
            EXPECT_EQ(read->getElement(0)->getTypeName(), "movie-image");
        }
    }
    app->loadOutputProfiles();
    EXPECT_TRUE(app->getMediaFormats() && app->getMediaFormats()->getFormatCount() > 0);
    // 160 wide at 16:9 gives 160 * 9 / 16 = 90.
    const graphics::CDoubleRect preview = app->getPreviewRectangle();
    EXPECT_EQ(preview.width, 160);
    EXPECT_EQ(preview.height, 90);
    EXPECT_EQ(app->getHelpFile().GetFullName(), "Halvern-en-us.htb");
    EXPECT_TRUE(app->getHelpFile().FileExists());
    EXPECT_TRUE(app->getPluginManager());
    EXPECT_TRUE(app->getTarvelHandler());
    EXPECT_TRUE(app->getRandomNumberGenerator());
    // The video readers reach the application's manager and plug-in.
    EXPECT_TRUE(app->getJUXVideoManager());
    EXPECT_NE(halv::getJUXVideoServices(), nullptr);
    if (halv::getJUXVideoServices()) {
        // Comparing the raw pointers shows that the services hand out the application's own
        // manager and not a second one.
        EXPECT_EQ(halv::getJUXVideoServices()->getVideoManager().get(), app->getJUXVideoManager().get());
        EXPECT_GT(halv::getJUXVideoServices()->queryDisplay().outputWidth, 0);
    }
    wxBitmap* flag = halv::commonSkinManager()->getFlagBitmap("en-us");
    EXPECT_TRUE(flag && flag->IsOk() && flag->GetWidth() == 16);
    app->setFocusWindow(0x42);
    EXPECT_EQ(app->getFocusWindow(), 0x42u);

    app->showHelpTopic("welcome");
    // The help window loads and paints from events, so the loop keeps dispatching them for at
    // least 30 * 10 = 300 ms before the page is inspected.
    for (int i = 0; i < 30; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    wxHtmlHelpWindow* help = app->getHelpController()->GetHelpWindow();
    EXPECT_TRUE(help && help->GetHtmlWindow());
    if (help && help->GetHtmlWindow()) {
        const std::string page = utf8(help->GetHtmlWindow()->GetOpenedPage());
        // Only the end of the address is compared, because the front depends on where the data
        // tree lies. The part after "#zip:" is the page inside the book, so topic "welcome" has to
        // become "welcome.htm".
        EXPECT_TRUE(page.ends_with("/lang/Halvern-en-us.htb#zip:welcome.htm")) << page;
        EXPECT_EQ(utf8(help->GetHtmlWindow()->GetOpenedPageTitle()), "Welcome");
        // The picture is taken of the whole top-level window around the help pane, at its client
        // size.
        wxWindow* top = wxGetTopLevelParent(help);
        wxClientDC screen(top);
        const wxSize size = top->GetClientSize();
        wxBitmap shot(size);
        {
            // The inner scope ends the memory DC, which releases the bitmap; a bitmap should not
            // be saved while it is still selected into a DC.
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        // wxPATH_MKDIR_FULL creates missing parents too and accepts a folder that already exists.
        wxFileName::Mkdir(SHELL_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(
            shot.SaveFile(wxString(SHELL_SCREENSHOTS "/") + "app_help_welcome.png", wxBITMAP_TYPE_PNG));
    }
    // The editing tools' help topics have their pages in the book.
    wxFileSystem files;
    for (const char* topic :
         {"halv_CAdjustSlideDurationDialog", "halv_CEditGraphicElementDialog", "halv_CKenBurnsDialog",
          "halv_CCreditsWizard_CSelectTypePage", "halv_CCreditsWizard_CSelectBackgroundPage",
          "halv_CCreditsWizard_CEditFadingPage", "halv_CCreditsWizard_CEditScrollingPage"}) {
        // OpenFile returns a new object that the caller owns, or null when the book has no such
        // page, so the unique_ptr both frees it and serves as the check.
        const std::unique_ptr<wxFSFile> page(files.OpenFile(wxFileSystem::FileNameToURL(app->getHelpFile()) +
                                                            "#zip:" + wxString(topic) + ".htm"));
        EXPECT_TRUE(page) << topic;
    }
    // The parent reads this line before it waits for the exit status.
    std::printf("built\n");
    // Failed expectations do not end the child by themselves; this turns them into a status the
    // parent can see.
    return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(BuiltTree, TheProgramsApplicationObjectStartsOverTheBuiltDataTree)
{
    // Declared before the child so that the private user folders are in place when it starts and
    // outlive it.
    testsupport::ScopedUserFolders environment;
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("builtTree", {}, options);
    // The line shows that the child got to its end, and the status below shows that its
    // expectations held.
    EXPECT_EQ(child.readLine(), "built");
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
