// The acquire-image and address dialogs in real windows: the preview with
// its crop frame and shading, the result, rotations, the recent list, the
// sources answered through the dialog runner, and downloads from servers of
// the test on 127.0.0.1 (plain and TLS).

#include "common/dialog/wx/StatusDialog.h"
#include "graphics/Clipboard.h"
#include "graphics/GraphicDummy.h"
#include "graphics/SkinManager.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/RecentImagesList.h"
#include "graphics/components/RecentImagesManager.h"
#include "graphics/components/ScanManager.h"
#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/net/CTLSConnection.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>
#include <nettest/HttpTestServer.h>
#include <nettest/TestCertificates.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace graphics;
using namespace graphics::components;

namespace {

// Left half red, right half blue.
wxBitmap halves(int width, int height)
{
    // The second rectangle takes width - width / 2 columns, so an odd width leaves no column
    // unpainted: for a width of 5, columns 0 and 1 are red and columns 2 to 4 are blue.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width / 2, height), 255, 0, 0);
    image.SetRGB(wxRect(width / 2, 0, width - width / 2, height), 0, 0, 255);
    return wxBitmap(image);
}

// Converts the whole bitmap for each sample, because wxBitmap offers no portable way to read one
// pixel. That is fine for a handful of checks but too slow for a loop over a picture.
wxColour pixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Encodes in memory, so the test servers can send a real picture without a file. The handler for
// the type must be registered with wxImage; a failed save is recorded as a test failure, yet the
// function still returns what was written.
std::string encoded(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxImage photo(int width, int height)
{
    return halves(width, height).ConvertToImage();
}

struct Message {
    wxString text;
    wxString caption;
};

// Answers the modal runs with a script, the file dialog with a queued path,
// and records the messages.
struct Runner : IDialogRunner {
    // The constructor installs the object and keeps the runner that was there before; the
    // destructor puts that one back. Without this, the program would go on calling a runner that
    // no longer exists once the test has ended.
    Runner() : previous(setDialogRunner(this)) {}
    ~Runner() override { setDialogRunner(previous); }
    // With no script left the run ends as cancelled, so a dialog that a test did not expect cannot
    // block it. The script is taken out of the queue before it runs, so a modal run started from
    // inside it gets the next script and not the same one again.
    int runModal(wxTopLevelWindow* window) override
    {
        if (modal.empty()) {
            return wxID_CANCEL;
        }
        auto script = modal.front();
        modal.erase(modal.begin());
        return script(window);
    }
    // Hands back the same path on every call until the test changes it. An empty path goes back as
    // an empty string inside the optional, not as nullopt.
    std::optional<wxString> chooseFile(wxWindow*, const wxString& title, const wxString& wildcard,
                                       const wxString& folder, long style) override
    {
        fileDialogs.push_back({title, wildcard, folder, style});
        return file;
    }
    // Answers at once, so a message box cannot hold up the test; what was said is checked
    // afterwards through the list.
    std::optional<int> showMessage(wxWindow*, const wxString& message, const wxString& caption, long) override
    {
        messages.push_back({message, caption});
        return wxOK;
    }
    struct FileDialog {
        wxString title, wildcard, folder;
        long style;
    };
    // Used from front to back, one entry for each modal run. The value a script returns is what
    // the caller sees as the modal result.
    std::vector<std::function<int(wxTopLevelWindow*)>> modal;
    wxString file;
    std::vector<FileDialog> fileDialogs;
    std::vector<Message> messages;
    IDialogRunner* previous;
};

class RecordingHelp : public orvo::CObject, public IHelpHandler {
public:
    void showHelpTopic(const wxString& topic) override { topics.push_back(topic); }
    std::vector<wxString> topics;
};

// Gives each test its own frame and editor. The runner is a member, so it is installed before
// SetUp starts and stays until after TearDown, and it also catches messages raised while dialogs
// are being built.
class AcquireDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resources belong to the whole process, so they are loaded by the first test only.
        // The result is kept in the static, which makes every later test stop at the assertion too
        // if loading failed.
        static const bool loaded = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(VELMORA_DATA_DIR "/skins/default/halv.xrc");
        }();
        ASSERT_TRUE(loaded);
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        // A path that does not exist makes scanning unavailable on any machine, so the tests see
        // the same message and the same hidden buttons everywhere. TearDown sets the path back to
        // empty, as the manager is shared by the process.
        CScanManager::getInstance()->setManagerPath("/nonexistent/libtwain_32.so");
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(20, 20), wxSize(700, 500));
        editor = new CEditor(frame, wxID_ANY);
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    void TearDown() override
    {
        CScanManager::getInstance()->setManagerPath(wxString());
        // Destroy only queues a top-level window for deletion. The events handled afterwards let
        // that deletion happen before the next test builds its frame.
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }
    // The list only remembers the pointers and frees nothing. Whoever calls this must see to the
    // dialog's end: the tests do it with CDestroyOnExit, the download fixture in its TearDown.
    CAcquireImageDialog* make(IHelpHandler* help = nullptr)
    {
        dialogs.push_back(new CAcquireImageDialog(help, editor, frame));
        return dialogs.back();
    }
    // Cuts the box's doubles down to whole numbers, so 99.9 would come out as 99. It suits the
    // checks here, whose expected sizes are whole.
    static wxSize sizeOf(CGraphicElement* element)
    {
        const CDoubleRect box = element->getBoundingRect();
        return wxSize(int(box.width), int(box.height));
    }

    wxFrame* frame = nullptr;
    CEditor* editor = nullptr;
    std::vector<CAcquireImageDialog*> dialogs;
    Runner runner;
};

TEST_F(AcquireDialog, StartsEmptyWithTheLayoutAndNoHelpWithoutAHandler)
{
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    EXPECT_EQ(dialog->GetTitle(), "Acquire Image");
    // At least 508 x 447: the source row's buttons may need more width.
    EXPECT_GE(dialog->GetSize().x, 508);
    EXPECT_EQ(dialog->GetSize().y, 447);
    EXPECT_FALSE(dialog->getCurrentBitmap().IsOk());
    // The preview is created in code and has to sit in the panel that the resource file provides
    // for it; the recent list below is checked in the same way.
    EXPECT_EQ(dialog->getPreviewEditor()->GetParent(), dialog->FindWindow("PreviewPanel"));
    ASSERT_TRUE(dialog->getRecentList());
    EXPECT_EQ(dialog->getRecentList()->GetId(), 1001);
    EXPECT_EQ(dialog->getRecentList()->GetParent(), dialog->FindWindow("LeftPanel"));
    EXPECT_FALSE(dialog->FindWindow("HelpButton")->IsShown());
    EXPECT_FALSE(dialog->GetAcceleratorTable()->IsOk()) << "F1 does nothing";
    auto* tools = dynamic_cast<wxToolBar*>(dialog->FindWindow("AcquireToolBar"));
    ASSERT_TRUE(tools);
    for (int id : {5221, 5228, 5222, 5223}) {
        EXPECT_TRUE(tools->FindById(id)) << id;
    }

    // Ready and the tools wait for a picture; the sources do not.
    dialog->Show();
    // Update-UI handlers normally run when the program is idle. Calling them here, down through
    // the children, makes the enabled states current at once, and the same is needed again after
    // the picture is set.
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(dialog->FindWindow("ReadyButton")->IsEnabled());
    EXPECT_FALSE(tools->GetToolEnabled(5221));
    EXPECT_TRUE(dialog->FindWindow("FromFileButton")->IsEnabled());
    dialog->setAcquiredBitmap(halves(40, 30), false);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog->FindWindow("ReadyButton")->IsEnabled());
    EXPECT_TRUE(tools->GetToolEnabled(5221));

    CEnterURLDialog address(nullptr, dialog);
    EXPECT_EQ(address.GetTitle(), "Enter the internet address");
    EXPECT_FALSE(address.FindWindow("HelpButton")->IsShown());
    EXPECT_FALSE(address.GetAcceleratorTable()->IsOk());
}

// Both dialogs share one handler, so the recorded order shows that each asks for its own topic.
// IsShown reports the button's own flag, which is why it can be checked although neither dialog
// has been shown.
TEST_F(AcquireDialog, HelpAndF1AskTheHandlerForTheirTopics)
{
    auto help = orvo::createObject<RecordingHelp>();
    CAcquireImageDialog* dialog = make(help.get());
    const CDestroyOnExit end(dialog);
    EXPECT_TRUE(dialog->FindWindow("HelpButton")->IsShown());
    EXPECT_TRUE(dialog->GetAcceleratorTable()->IsOk());
    testsupport::clickNamed(dialog, "HelpButton");
    CEnterURLDialog address(help.get(), dialog);
    EXPECT_TRUE(address.FindWindow("HelpButton")->IsShown());
    testsupport::clickNamed(&address, "HelpButton");
    EXPECT_EQ(help->topics, (std::vector<wxString>{"graphics_acquire_image", "graphics_enter_url"}));
}

TEST_F(AcquireDialog, ANewPictureGetsAFrameOverAllOfItThatStopsAtAQuarter)
{
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    dialog->setAcquiredBitmap(halves(400, 300), false);
    EXPECT_EQ(sizeOf(dialog->getCropFrame()), wxSize(400, 300));
    EXPECT_EQ(dialog->getPreviewEditor()->getSelectionCount(), 1);
    auto* frameElement = static_cast<CGraphicDummy*>(dialog->getCropFrame());
    // Asks for less than is allowed. The limit is a quarter of the picture on each side, 400 / 4 =
    // 100 and 300 / 4 = 75, so the frame stops at 100 x 75 instead of 10 x 10.
    frameElement->setSize(10, 10);
    EXPECT_EQ(sizeOf(frameElement), wxSize(100, 75));

    // The turn swaps the sides, and the frame, which had been shrunk to 100 x 75, covers the whole
    // new picture again. The red left half ends up as the lower half, rows 200 to 399, so the
    // sample at row 399 is red.
    dialog->rotate(true);
    EXPECT_EQ(dialog->getCurrentBitmap().GetSize(), wxSize(300, 400));
    EXPECT_EQ(sizeOf(dialog->getCropFrame()), wxSize(300, 400));
    EXPECT_EQ(pixel(dialog->getCurrentBitmap(), 150, 399), *wxRED) << "counter-clockwise: left goes down";
    // The opposite turn undoes the first one, so red is at the left again and the two flips below
    // start from the original picture.
    dialog->rotate(false);
    EXPECT_EQ(pixel(dialog->getCurrentBitmap(), 0, 0), *wxRED);
    dialog->flip(false);
    EXPECT_EQ(pixel(dialog->getCurrentBitmap(), 0, 0), *wxBLUE) << "flip horizontal swaps left and right";
    // Flipping top to bottom moves no column, so the corner must keep the blue that the horizontal
    // flip put there.
    dialog->flip(true);
    EXPECT_EQ(pixel(dialog->getCurrentBitmap(), 0, 0), *wxBLUE);
}

TEST_F(AcquireDialog, ReadyGivesThePictureItselfOrTheFramedPartAndRemembersIt)
{
    // The manager is shared by the process and may already hold pictures from other tests. That is
    // why the counts below are compared with the count at the start and not with fixed numbers.
    const orvo::P<CRecentImagesManager>& recent = CRecentImagesManager::getInstance();
    const int before = recent->getCount();
    {
        CAcquireImageDialog* dialog = make();
        const CDestroyOnExit end(dialog);
        runner.modal.push_back([](wxTopLevelWindow* window) {
            auto* d = static_cast<CAcquireImageDialog*>(window);
            d->setAcquiredBitmap(halves(200, 100), false);
            d->ready();
            return int(wxID_OK);
        });
        const wxBitmap* result = dialog->getResultBitmap();
        ASSERT_TRUE(result);
        // Compares addresses, not contents: with the frame over the whole picture no cut is made,
        // and the result points into the dialog. It must be read before the dialog is destroyed.
        EXPECT_EQ(result, &dialog->getCurrentBitmap()) << "the untouched frame returns the picture itself";
        EXPECT_EQ(recent->getCount(), before + 1);
    }
    {
        CAcquireImageDialog* dialog = make();
        const CDestroyOnExit end(dialog);
        runner.modal.push_back([](wxTopLevelWindow* window) {
            auto* d = static_cast<CAcquireImageDialog*>(window);
            d->setAcquiredBitmap(halves(200, 100), false);
            // A frame of 80 x 60 centred on (150, 50) covers x from 110 to 190 and y from 20 to
            // 80. The colours change at x = 100, so the cut is blue throughout, while a cut taken
            // from the picture's origin would begin with red.
            d->getCropFrame()->setSize(CDoubleSize(80, 60));
            d->getCropFrame()->setCenter(CDoublePoint(150, 50));
            // This script does not call ready(). The OK result alone is enough for the cut to be
            // made and remembered.
            return int(wxID_OK);
        });
        const wxBitmap* result = dialog->getResultBitmap();
        ASSERT_TRUE(result);
        EXPECT_NE(result, &dialog->getCurrentBitmap());
        EXPECT_EQ(result->GetSize(), wxSize(80, 60));
        EXPECT_EQ(pixel(*result, 0, 0), *wxBLUE) << "cut where the frame stands";
        EXPECT_EQ(recent->getCount(), before + 2);
    }
    {
        // Newest first: row 0 is the cut; taken from the list, rotated, it is
        // not added again.
        CAcquireImageDialog* dialog = make();
        const CDestroyOnExit end(dialog);
        // The list takes its rows from the manager when the dialog is built, so it already
        // contains the two pictures of the blocks above.
        EXPECT_EQ(dialog->getRecentList()->GetItemCount(), recent->getCount());
        runner.modal.push_back([](wxTopLevelWindow* window) {
            auto* d = static_cast<CAcquireImageDialog*>(window);
            d->activateRecentRow(0);
            EXPECT_TRUE(d->isFromRecentList());
            EXPECT_EQ(d->getCurrentBitmap().GetSize(), wxSize(80, 60));
            // Turning the picture changes its content but not where it came from. The flag has to
            // survive the turn, or OK would add the picture a second time.
            d->rotate(true);
            EXPECT_TRUE(d->isFromRecentList());
            return int(wxID_OK);
        });
        ASSERT_TRUE(dialog->getResultBitmap());
        EXPECT_EQ(recent->getCount(), before + 2);
    }
    {
        CAcquireImageDialog* dialog = make();
        const CDestroyOnExit end(dialog);
        runner.modal.push_back([](wxTopLevelWindow* window) {
            static_cast<CAcquireImageDialog*>(window)->setAcquiredBitmap(halves(20, 10), false);
            return int(wxID_CANCEL);
        });
        // A picture was set, but the dialog was cancelled, so there is no result and the count
        // stays where it was.
        EXPECT_FALSE(dialog->getResultBitmap());
        EXPECT_EQ(recent->getCount(), before + 2);
    }
    // The scanner support is missing: its message at the start, no scanner
    // buttons.
    ASSERT_FALSE(runner.messages.empty());
    EXPECT_EQ(runner.messages[0].text, "Scanner could not be initialized. Scanning not possible.");
    EXPECT_FALSE(dialogs.back()->FindWindow("FromScannerButton")->IsShown());
    EXPECT_FALSE(dialogs.back()->FindWindow("SelectSourceButton")->IsShown());
}

TEST_F(AcquireDialog, ReadyAskedWhileTheDialogIsBeingShownStillEndsIt)
{
    // Showing runs the update-UI pass, which may dispatch events (the
    // clipboard's query) before the modal loop starts.
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    // wxID_NONE stands for a run that ended without an answer. The result can therefore come only
    // from the ready() call made in the init event, before this script runs.
    runner.modal.push_back([](wxTopLevelWindow*) { return int(wxID_NONE); });
    dialog->Bind(wxEVT_INIT_DIALOG, [dialog](wxInitDialogEvent& event) {
        // Handlers bound later are called first, so without Skip the dialog's own handling of the
        // event would be left out.
        event.Skip();
        dialog->setAcquiredBitmap(halves(200, 100), false);
        dialog->ready();
    });
    const wxBitmap* result = dialog->getResultBitmap();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetSize(), wxSize(200, 100));
}

TEST_F(AcquireDialog, ScannedPicturesAreFittedInto3000)
{
    // The longer side decides the factor and the shorter one follows. 6000 x 4000 is scaled by
    // 3000 / 6000 and gives 3000 x 2000, 3000 x 6000 gives 1500 x 3000, and a picture of exactly
    // 3000 x 3000 is left alone.
    struct Case {
        wxSize picture, expected;
    } const cases[] = {
        {{3000, 3000}, {3000, 3000}},
        {{6000, 4000}, {3000, 2000}},
        {{3000, 6000}, {1500, 3000}},
    };
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    for (const Case& c : cases) {
        dialog->onImageAcquired(wxBitmap(c.picture.x, c.picture.y));
        EXPECT_EQ(dialog->getCurrentBitmap().GetSize(), c.expected) << c.picture.x << " x " << c.picture.y;
        EXPECT_FALSE(dialog->isFromRecentList());
    }
}

TEST_F(AcquireDialog, FilesStartInTheRememberedFolderAndUnreadableOnesChangeNothing)
{
    testsupport::TempDir folder;
    const wxString good = wxString::FromUTF8(folder.file("photo.png"));
    ASSERT_TRUE(photo(120, 90).SaveFile(good, wxBITMAP_TYPE_PNG));
    // The name says PNG but the content is text, so the failure comes from reading the picture and
    // not from a missing file.
    const wxString bad = wxString::FromUTF8(folder.write("notes.png", "not a picture"));
    const wxString path = wxString::FromUTF8(folder.path().string());
    editor->setLastFolder(0, wxFileName::DirName(path));
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    runner.file = good;
    dialog->acquireFromFile();
    ASSERT_EQ(runner.fileDialogs.size(), 1u);
    EXPECT_EQ(runner.fileDialogs[0].title, "Open image");
    EXPECT_EQ(runner.fileDialogs[0].wildcard,
              "All valid formats (*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif|All files "
              "(*.*)|*.*");
    // Both sides go through DirName so that a separator at the end of one path and not of the
    // other makes no difference.
    EXPECT_EQ(wxFileName::DirName(runner.fileDialogs[0].folder), wxFileName::DirName(path));
    EXPECT_EQ(runner.fileDialogs[0].style, long(wxFD_OPEN | wxFD_PREVIEW));
    EXPECT_EQ(dialog->getCurrentBitmap().GetSize(), wxSize(120, 90));

    runner.file = bad;
    dialog->acquireFromFile();
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0].text, "The picture could not be read from the file.");
    EXPECT_EQ(dialog->getCurrentBitmap().GetSize(), wxSize(120, 90)) << "the dialog stays as it was";
    // An empty path counts as nothing chosen: no attempt to read, and no second message.
    runner.file = wxString();
    dialog->acquireFromFile();
    EXPECT_EQ(runner.messages.size(), 1u);
}

TEST_F(AcquireDialog, TheClipboardsPicture)
{
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here. It has
        // to be closed before the dialog can open it for itself.
        wxTheClipboard->SetData(new wxBitmapDataObject(halves(30, 20)));
        wxTheClipboard->Close();
    }
    dialog->acquireFromClipboard();
    EXPECT_EQ(dialog->getCurrentBitmap().GetSize(), wxSize(30, 20));
    // The clipboard outlives the test, so the picture is taken off again and cannot turn up in
    // another one.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
}

TEST_F(AcquireDialog, ScreenshotsOfBothDialogs)
{
    const orvo::P<CRecentImagesManager>& recent = CRecentImagesManager::getInstance();
    // Run alone, this test would find the recent list empty; one picture gives the screenshot a
    // row to show.
    if (recent->getCount() == 0) {
        recent->addImage(halves(248, 124));
    }
    CAcquireImageDialog* dialog = make();
    const CDestroyOnExit end(dialog);
    dialog->SetSize(600, 450);
    dialog->Show();
    dialog->setAcquiredBitmap(halves(400, 300), false);
    testsupport::letToolkitWork(10);
    // The frame's bottom-right handle dragged in, as a user would.
    CEditor* preview = dialog->getPreviewEditor();
    // Goes from the document's coordinates to the editor's and on to the screen's, which the
    // simulated mouse needs. Whatever scale the preview uses is covered by documentToScreen.
    auto screen = [preview](double x, double y) {
        const CDoublePoint p = preview->documentToScreen(CDoublePoint(x, y));
        return preview->ClientToScreen(wxPoint(int(std::lround(p.x)), int(std::lround(p.y))));
    };
    // The new frame covers the 400 x 300 picture, so its bottom-right handle is at (400, 300). The
    // drag aims at three quarters of that, (300, 225).
    const wxPoint from = screen(400, 300), to = screen(300, 225);
    wxUIActionSimulator input;
    input.MouseMove(from);
    // Simulated input arrives through the system's queue. Each step has to be handled before the
    // next is sent, so the editor knows which handle is under the mouse when the button goes down.
    testsupport::letToolkitWork(4);
    input.MouseDown();
    testsupport::letToolkitWork(4);
    for (int i = 1; i <= 10; ++i) {
        // Multiplying before dividing keeps the steps even in whole numbers, and the last one, i =
        // 10, lands exactly on the target.
        input.MouseMove(wxPoint(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10));
        testsupport::letToolkitWork(3);
    }
    input.MouseUp();
    testsupport::letToolkitWork(10);
    const wxSize framed = sizeOf(dialog->getCropFrame());
    // The drag aims at 300 x 225, but handle and rounding may shift it a little, so the limits
    // only prove that the frame became clearly smaller. The lower one is the quarter of 400 at
    // which it stops.
    EXPECT_LT(framed.x, 360);
    EXPECT_GE(framed.x, 100);
    EXPECT_LT(framed.y, 280);
    const wxImage shot = testsupport::grabWindow(dialog->getPreviewEditor());
    ASSERT_TRUE(shot.IsOk());
    // Inside the frame the picture is plain red; below it, shaded grey.
    auto at = [&](double x, double y) {
        const CDoublePoint p = preview->documentToScreen(CDoublePoint(x, y));
        return wxColour(shot.GetRed(int(p.x), int(p.y)), shot.GetGreen(int(p.x), int(p.y)),
                        shot.GetBlue(int(p.x), int(p.y)));
    };
    // Both points are in the red half. The second, at y = 290, lies below the frame even at the
    // greatest height the check above lets through.
    const wxColour inside = at(50, 100), below = at(50, 290);
    EXPECT_GT(inside.Red(), 240);
    EXPECT_LT(inside.Green(), 15);
    // The picture's red has no green in it, so green in the sample can come only from the grey
    // laid over it. The same grey pulls the red value down.
    EXPECT_GT(below.Green(), 30) << "grey over red";
    EXPECT_LT(below.Red(), 240);
    testsupport::saveScreenshot(dialog, ACQUIRE_SCREENSHOTS, "acquire_image_dialog.png");

    // The runner opens no window by itself, so the script shows the dialog for the screenshot and
    // hides it again before it answers.
    runner.modal.push_back([](wxTopLevelWindow* window) {
        auto* address = static_cast<CEnterURLDialog*>(window);
        address->Show();
        address->getAddressText()->SetValue("http://127.0.0.1/photo.png");
        testsupport::saveScreenshot(address, ACQUIRE_SCREENSHOTS, "acquire_enter_url.png");
        address->Hide();
        return int(wxID_OK);
    });
    CEnterURLDialog addressDialog(nullptr, dialog);
    // The string goes in and comes out. On OK the typed address replaces it; on cancel, checked
    // below with "kept", it must stay untouched.
    wxString address = "start";
    EXPECT_TRUE(addressDialog.showModalFor(address));
    EXPECT_EQ(address, "http://127.0.0.1/photo.png");
    runner.modal.push_back([](wxTopLevelWindow*) { return int(wxID_CANCEL); });
    address = "kept";
    EXPECT_FALSE(addressDialog.showModalFor(address));
    EXPECT_EQ(address, "kept");
}

// --- Downloads

class Download : public AcquireDialog {
protected:
    void SetUp() override
    {
        // The base part comes first because make() needs the frame and the editor it creates.
        AcquireDialog::SetUp();
        dialog = make();
        dialog->Show();
    }
    void TearDown() override
    {
        // The dialog goes before the frame that is its parent. The certificate setting is global,
        // so it is put back here, or a later test would still refer to a file in a deleted folder.
        dialog->Destroy();
        orvo::net::setTrustedCertificatesFile(orvo::String());
        AcquireDialog::TearDown();
    }
    // Returns when the download has ended, in whatever way. A failed one leaves the dialog's
    // picture alone, so the size of the previous picture comes back, and an empty size means that
    // there was none.
    wxSize fetch(const std::string& url)
    {
        dialog->acquireFromAddress(wxString::FromUTF8(url));
        return dialog->getCurrentBitmap().IsOk() ? dialog->getCurrentBitmap().GetSize() : wxSize();
    }
    std::vector<wxString> texts() const
    {
        std::vector<wxString> out;
        for (const Message& m : runner.messages) {
            out.push_back(m.caption + ": " + m.text);
        }
        return out;
    }

    CAcquireImageDialog* dialog = nullptr;
    const wxString kRefused = "Error: Image could not be loaded from the given location.";
};

TEST_F(Download, PicturesWithLengthChunkedAndUntilTheClose)
{
    const std::string png = encoded(photo(1200, 900), wxBITMAP_TYPE_PNG);
    const std::string jpeg = encoded(photo(64, 48), wxBITMAP_TYPE_JPEG);
    nettest::HttpTestServer withLength(nettest::answerWith(nettest::okResponse(png, "image/png")));
    EXPECT_EQ(fetch(withLength.url("/photo.png")), wxSize(1200, 900));

    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Cuts the file into pieces of 1000 bytes, each led by its length in hexadecimal: a full piece
    // begins with "3e8", and the last one may be shorter. The chunk of length 0 after the loop
    // marks the end.
    for (std::size_t at = 0; at < jpeg.size(); at += 1000) {
        const std::string piece = jpeg.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    nettest::HttpTestServer chunks(nettest::answerWith(chunked));
    EXPECT_EQ(fetch(chunks.url("/photo.jpg")), wxSize(64, 48));

    const std::string small = encoded(photo(30, 20), wxBITMAP_TYPE_PNG);
    // With neither a length nor chunks, only the closing of the connection tells the client that
    // the body is complete.
    nettest::HttpTestServer untilClose(nettest::answerWith("HTTP/1.1 200 OK\r\n\r\n" + small));
    EXPECT_EQ(fetch(untilClose.url("/photo.png")), wxSize(30, 20));
    EXPECT_TRUE(runner.messages.empty());
}

TEST_F(Download, OverTlsWithTheTestAuthorityAndNotWithAnExpiredCertificate)
{
    testsupport::TempDir folder;
    const nettest::TestCertificates certificates(folder.path().string());
    // Makes the test's own authority a trusted one for this process, so the first server's
    // certificate is accepted. The expired one further down still has to be refused.
    orvo::net::setTrustedCertificatesFile(wxutil::fromWxString(wxString::FromUTF8(certificates.caFile())));
    const std::string jpeg = encoded(photo(50, 40), wxBITMAP_TYPE_JPEG);
    nettest::TlsSettings good{certificates.good().certificateFile, certificates.good().keyFile};
    nettest::HttpTestServer secure(nettest::answerWith(nettest::okResponse(jpeg, "image/jpeg")), &good);
    EXPECT_EQ(fetch("https://localhost:" + std::to_string(secure.port()) + "/photo.jpg"), wxSize(50, 40));
    EXPECT_TRUE(runner.messages.empty());

    nettest::TlsSettings expired{certificates.expired().certificateFile, certificates.expired().keyFile};
    nettest::HttpTestServer old(
        nettest::answerWith(nettest::okResponse(encoded(photo(10, 10), wxBITMAP_TYPE_PNG))), &expired);
    // The size is that of the picture loaded before: the 10 x 10 picture was not taken over, and
    // the one message comes from this attempt.
    EXPECT_EQ(fetch("https://localhost:" + std::to_string(old.port()) + "/"), wxSize(50, 40));
    EXPECT_EQ(texts(), std::vector<wxString>{kRefused});
}

TEST_F(Download, ALoopMadeCurrentWithoutRunningDoesNotStopTheDownload)
{
    // As the clipboard's wait leaves it: active, but not inside its Run.
    nettest::HttpTestServer server(
        nettest::answerWith(nettest::okResponse(encoded(photo(40, 30), wxBITMAP_TYPE_PNG), "image/png")));
    wxGUIEventLoop waiting;
    // The activator makes the loop the active one for as long as it exists and then restores the
    // one before. It needs a name so that it lasts until the fetch is done.
    const wxEventLoopActivator current(&waiting);
    EXPECT_EQ(fetch(server.url("/photo.png")), wxSize(40, 30));
    EXPECT_TRUE(runner.messages.empty());
}

TEST_F(Download, ErrorsOversizeNonPicturesAndOtherSchemes)
{
    nettest::HttpTestServer missing(
        nettest::answerWith("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"));
    EXPECT_EQ(fetch(missing.url("/photo.png")), wxSize());
    EXPECT_EQ(texts(), std::vector<wxString>{kRefused});
    runner.messages.clear();

    // 70 MiB without a length: the running total stops it at 64 MiB.
    nettest::HttpTestServer huge([](nettest::ServerConnection& connection) {
        connection.readRequest();
        std::string block(1 << 20, 'x');
        // The first block starts with the PNG signature, so the beginning looks like a picture and
        // only the size can stop the download. The following blocks are plain filling.
        block.replace(0, 8, "\x89PNG\r\n\x1a\n");
        if (!connection.send("HTTP/1.1 200 OK\r\n\r\n")) {
            return;
        }
        // send() fails once the client has closed the connection, which ends the loop early, so
        // the server does not have to push out all 70 blocks.
        for (int i = 0; i < 70 && connection.send(block); ++i) {
            block.assign(1 << 20, 'x');
        }
    });
    EXPECT_EQ(fetch(huge.url("/huge.png")), wxSize());
    EXPECT_EQ(texts(), std::vector<wxString>{kRefused});
    runner.messages.clear();

    // Bytes that are no picture: nothing, without a message.
    nettest::HttpTestServer text(
        nettest::answerWith(nettest::okResponse("<html>no picture</html>", "text/html")));
    EXPECT_EQ(fetch(text.url("/page.html")), wxSize());
    EXPECT_TRUE(runner.messages.empty());

    // Two schemes that are not served, a text without a scheme and an address with an unclosed
    // bracket. Each is refused with one message, which makes four.
    for (const char* address :
         {"ftp://127.0.0.1/photo.png", "javascript:alert(1)", "photo.png", "http://[::1"}) {
        EXPECT_EQ(fetch(address), wxSize()) << address;
    }
    EXPECT_EQ(texts(), std::vector<wxString>(4, kRefused));

    // A file address goes through the stream manager.
    testsupport::TempDir folder;
    const std::string path = folder.file("local.png");
    ASSERT_TRUE(photo(16, 12).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(fetch("file://" + path), wxSize(16, 12));
    // Still the four messages from the loop above, so the file address added none.
    EXPECT_EQ(runner.messages.size(), 4u);
}

// The copy into the block, on this thread: the announced length sizes the
// block once, within the cap, and never stands in for the bytes.
TEST(DownloadCopy, TheAnnouncedLengthSizesTheBlockWithinTheCap)
{
    std::string body(100000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The pattern repeats every 251 bytes, which fits no power-of-two buffer size. A piece
        // copied twice, left out or put in the wrong place would show up in the comparison.
        body[i] = static_cast<char>(i * 31 % 251);
    }
    const auto head = [](const std::string& length) {
        return "HTTP/1.1 200 OK\r\n" + (length.empty() ? "" : "Content-Length: " + length + "\r\n") + "\r\n";
    };
    struct Case {
        const char* what;
        std::string response;
        bool complete;
        std::size_t kept;
        std::int32_t maxCapacity;
    };
    // The last number limits the block's capacity. An exact length allows no spare byte; a length
    // of 300 keeps 300 bytes and ignores the rest; without a length the block may grow to 262144.
    // A length of 2^40 is refused with at most 32768 bytes reserved, so the announced size is not
    // allocated.
    const std::vector<Case> cases = {
        {"exact length", head("100000") + body, true, 100000, 100000},
        {"body longer than its length", head("300") + body, true, 300, 1 << 14},
        {"no length", head("") + body, true, 100000, 1 << 18},
        {"a length past the cap", head("1099511627776") + body, false, 0, 1 << 15},
    };
    for (const Case& c : cases) {
        nettest::HttpTestServer server(nettest::answerWith(c.response));
        const orvo::P<orvo::IURI> uri =
            orvo::createObject<orvo::CURI>(orvo::String::fromLatin1Text(server.url("/b").c_str()));
        const orvo::P<orvo::IInStream> input = CAcquireImageDialog::openHttpStream(uri.get());
        const orvo::P<orvo::IMemoryBlock> block = orvo::createMemoryBlock();
        CAcquireImageDialog::SCopyProgress progress;
        EXPECT_EQ(CAcquireImageDialog::copyStream(input.get(), block.get(), progress), c.complete) << c.what;
        EXPECT_EQ(progress.tooLarge, !c.complete) << c.what;
        EXPECT_LE(block->getCapacity(), c.maxCapacity) << c.what;
        if (c.complete) {
            // The size is asserted first because the comparison below reads that many bytes
            // straight from the block.
            ASSERT_EQ(std::size_t(block->getSize()), c.kept) << c.what;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->getData()), c.kept),
                      body.substr(0, c.kept))
                << c.what;
        }
    }

    // A length that promises more than comes is an error, not a short picture.
    nettest::HttpTestServer shortBody(nettest::answerWith(head("50000000") + body));
    const orvo::P<orvo::IURI> uri =
        orvo::createObject<orvo::CURI>(orvo::String::fromLatin1Text(shortBody.url("/b").c_str()));
    const orvo::P<orvo::IInStream> input = CAcquireImageDialog::openHttpStream(uri.get());
    const orvo::P<orvo::IMemoryBlock> block = orvo::createMemoryBlock();
    CAcquireImageDialog::SCopyProgress progress;
    // 50000000 is below the cap of 64 MiB, so the length itself is accepted and the failure shows
    // only when the body ends early. The 100000 bytes that did arrive stay in the block.
    EXPECT_THROW(CAcquireImageDialog::copyStream(input.get(), block.get(), progress),
                 orvo::CEndOfStreamError);
    EXPECT_EQ(block->getSize(), 100000);
}

TEST_F(Download, AbortDuringASlowBodyAcquiresNothing)
{
    const std::string png = encoded(photo(300, 200), wxBITMAP_TYPE_PNG);
    nettest::HttpTestServer slow([&png](nettest::ServerConnection& connection) {
        connection.readRequest();
        // The zeros behind the picture stretch the body to at least 49 pieces, about five seconds
        // at ten a second, which leaves time to press Abort. The picture's own bytes come first
        // and must not be acquired even if they are all in.
        const std::string body = png + std::string(200000, '\0');
        if (!connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n")) {
            return;
        }
        // 4 KiB ten times a second, until the client goes.
        for (std::size_t at = 0; at < body.size(); at += 4096) {
            if (!connection.send(body.substr(at, 4096))) {
                return;
            }
            connection.pause(100);
        }
    });
    // While the worker reads: once the gauge moved, a screenshot, then Abort.
    bool aborted = false;
    int movedTo = 0;
    wxTimer watch;
    // fetch() does not return before the download is over, so the test acts from a timer, whose
    // events are handled while the dialog waits.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* status = dynamic_cast<common::dialog::wx::CStatusFrame*>(window);
            // 8192 is two of the server's 4 KiB pieces, so the gauge has followed the reading and
            // not just been set once. The flag keeps later ticks from acting again.
            if (!status || aborted || status->getControls().gauge->GetValue() < 8192) {
                continue;
            }
            movedTo = status->getControls().gauge->GetValue();
            EXPECT_EQ(status->getControls().gauge->GetRange(), int(png.size() + 200000));
            testsupport::saveScreenshot(status, ACQUIRE_SCREENSHOTS, "acquire_dialog_download_progress.png");
            // Set before the click is sent, so a tick handled while the click is being processed
            // does not press the button twice.
            aborted = true;
            wxCommandEvent click(wxEVT_BUTTON, status->getControls().abortButton->GetId());
            click.SetEventObject(status->getControls().abortButton);
            status->getControls().abortButton->GetEventHandler()->ProcessEvent(click);
        }
    });
    watch.Start(50);
    EXPECT_EQ(fetch(slow.url("/slow.png")), wxSize());
    watch.Stop();
    EXPECT_TRUE(aborted);
    EXPECT_GE(movedTo, 8192);
    // An abort is the user's wish and not an error, so unlike a refused address it brings no
    // message.
    EXPECT_TRUE(runner.messages.empty());
}

// --- The editor's acquire command opens the dialog

TEST_F(AcquireDialog, TheEditorsAcquireCommandOpensTheDialog)
{
    // The editor's command gets its dialog from a factory that this call installs. It is global,
    // so the last line of the test removes it again.
    installAcquireImageDialog();
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->setContentBox(CDoubleRect(0, 0, 800, 600));
    editor->setDocument(document.get());
    testsupport::TempDir folder;
    const wxString file = wxString::FromUTF8(folder.file("photo.png"));
    ASSERT_TRUE(photo(1200, 900).SaveFile(file, wxBITMAP_TYPE_PNG));
    runner.file = file;
    wxString title;
    runner.modal.push_back([&title](wxTopLevelWindow* window) {
        auto* dialog = dynamic_cast<CAcquireImageDialog*>(window);
        // If the command opened some other dialog, the script cancels it and the title stays
        // empty, so the test fails at the check below and not on a wrong cast.
        if (!dialog) {
            return int(wxID_CANCEL);
        }
        title = dialog->GetTitle();
        dialog->acquireFromFile();
        // Half of 1200 x 900 on each side, well above the quarter at which the frame stops, so the
        // size is taken as asked.
        dialog->getCropFrame()->setSize(CDoubleSize(600, 450));
        return int(wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, CEditor::kIdAcquireImage);
    editor->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(title, "Acquire Image");
    ASSERT_EQ(document->getElementCount(), 1);
    EXPECT_TRUE(document->getElement(0)->hasTag("acquired"));
    setAcquireImageDialogFactory(nullptr);
}

} // namespace
