// The Ken Burns command through the real main window under Xvfb: a 16:9 show
// with a 4:3 picture and a panorama; the dialog's document, the End
// rectangle resized by a pointer drag, Swap, a template of the user's own, and OK
// into the picture and the saved project.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/GraphicHandles.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsDialog.h"
#include "halv/KenBurnsEffectList.h"
#include "halv/KenBurnsParams.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <string>

namespace {

using halv::CBrindeckFrame;
using halv::CKenBurnsDialog;

// Answers the template name dialog with a name.
class NameAnswer : public wxModalDialogHook {
public:
    // Registered for its own lifetime, so it answers modal dialogs opened between construction and
    // destruction. The test makes it while the Ken Burns dialog is already modal, which is why
    // that dialog is not answered by it.
    explicit NameAnswer(wxString name) : m_name(std::move(name)) { Register(); }
    ~NameAnswer() override { Unregister(); }

protected:
    // wxWidgets calls this before a modal dialog is shown. wxID_NONE lets the dialog run as usual,
    // so one without a NameEdit field is left alone; any other value becomes the result of
    // ShowModal and the dialog never appears.
    int Enter(wxDialog* dialog) override
    {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("NameEdit"));
        if (!edit)
            return wxID_NONE;
        edit->SetValue(m_name);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    wxString m_name;
};

// Returns a copy, so a rectangle kept from before a drag or a swap does not change along with the
// element.
graphics::CDoubleRect bounds(const orvo::P<CKenBurnsDialog::CInitDocumentResult>& result)
{
    return result->getElement()->getBoundingRect();
}

class FrameKenBurnsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected document of 600 by 338 and the 16/9 ratio of the dragged rectangle both
        // rest on this setting.
        halv::getApp()->setAspectRatio(1);
        m_frame = projecttest::showMainFrame<CBrindeckFrame>(wxSize(1100, 760));
    }
    void TearDown() override
    {
        // Destroy on a top-level window only queues the deletion; the event rounds that follow let
        // it happen before the next test starts.
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
    }

    // The pixel size decides the shape the dialog has to deal with: 800 by 600 is 4:3, 2400 by 600
    // is 4:1.
    orvo::P<halv::CTrackListBoxPictureItem> addPicture(const char* name, int width, int height)
    {
        const std::string path = m_dir.file(name);
        fixtures::writeJpeg(path, width, height, [](int x, int y) {
            // The remainder keeps each channel within a byte, so column 300 gets 44 and the
            // gradient repeats every 256 pixels.
            return fixtures::Bgra{std::uint8_t(x % 256), std::uint8_t(120), std::uint8_t(y % 256), 255};
        });
        return m_frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8(path)), 5, -1);
    }

    testsupport::TempDir m_dir;
    // Owned by wxWidgets and released through Destroy in TearDown, so the fixture must not delete
    // it.
    CBrindeckFrame* m_frame = nullptr;
};

TEST_F(FrameKenBurnsDialog, TheCommandEditsTheMotionOfThePicture)
{
    // This file lies outside the test's temporary folder and can survive an earlier run. It is
    // removed so that the count of exactly one effect at the end holds.
    const wxString userFile =
        wxFileName(halv::getApp()->getUserDataFolder().GetPath(), "kenburns_effects.xml").GetFullPath();
    if (wxFileExists(userFile))
        wxRemoveFile(userFile);
    const orvo::P<halv::CTrackListBoxPictureItem> picture = addPicture("four-three.jpg", 800, 600);
    addPicture("panorama.jpg", 2400, 600);
    m_frame->retimeTrackList();
    testsupport::letToolkitWork(5);
    // Halfway between start and end is clear of both boundaries, so the time belongs to the first
    // picture, where the edited motion is looked for later.
    m_frame->showTime((picture->getStart() + picture->getEnd()) / 2, true);

    // Declared outside the block because the callback fills them while the dialog is modal and the
    // expectations read them after it has closed.
    wxSize document;
    graphics::CDoubleRect startBefore, endBefore, endDragged, startSwapped, endSwapped;
    bool onHandle = false;
    // Filled from the dialog's rectangles just before OK, then compared with what the command
    // stored in the picture.
    orvo::P<halv::CKenBurnsParams> expected = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    long templates = 0;
    wxString added;
    {
        // Must exist before the command is sent: the command blocks in the modal dialog until this
        // callback ends it.
        projecttest::DriveWhenModal<CKenBurnsDialog> drive(
            [&](CKenBurnsDialog* dialog) {
                testsupport::letToolkitWork(3);
                int width = 0, height = 0;
                dialog->getDocumentSize(width, height);
                document = wxSize(width, height);
                // Start selected, the rest shaded, labels and arrow.
                dialog->getEditor()->select(dialog->getStartResult()->getElement().get());
                dialog->getEditor()->Refresh();
                testsupport::letToolkitWork(3);
                testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "kenburns_dialog.png");

                // The End rectangle's bottom-left handle dragged inwards
                // with the pointer: the height follows the width.
                CKenBurnsDialog::CKenBurnsEditor* editor = dialog->getEditor();
                // Start was selected for the screenshot. The selection moves to End so that the
                // handle found below belongs to the rectangle being measured.
                editor->clearSelection(false);
                editor->select(dialog->getEndResult()->getElement().get());
                editor->Refresh();
                testsupport::letToolkitWork(3);
                // Once the layout has settled the handle is under the corner.
                wxPoint from;
                graphics::CPaintContext context(nullptr, nullptr);
                onHandle = testsupport::waitUntil(
                    [&] {
                        // Read again in each round, because the layout may still move the corner.
                        // The values left by the last round are the ones the drag starts from.
                        endBefore = bounds(dialog->getEndResult());
                        context.matrix = editor->getTransform();
                        const graphics::CDoublePoint corner = graphics::CTransformMatrix::transformPoint(
                            context.matrix,
                            graphics::CDoublePoint(endBefore.x, endBefore.y + endBefore.height));
                        // With y growing downwards, y plus height is the bottom edge. One pixel
                        // right and one up lands just inside the corner, so (100.6, 250.2) becomes
                        // (101, 249), then screen coordinates for the pointer.
                        from = editor->ClientToScreen(wxPoint(int(corner.x) + 1, int(corner.y) - 1));
                        const orvo::P<graphics::CGraphicElement> hit = editor->hitTest(
                            corner.x + 1, corner.y - 1, context, CKenBurnsDialog::CKenBurnsEditor::kHitMask);
                        // A miss or a hit on some other element gives null and the polling goes
                        // on. After a timeout onHandle stays false and is reported at the end.
                        return dynamic_cast<graphics::components::CGraphicHandleMoveResize*>(hit.get()) !=
                               nullptr;
                    },
                    10000);
                // Step by step, the toolkit working between the steps as
                // for a hand on the mouse.
                testsupport::pointerTo(from.x, from.y);
                testsupport::letToolkitWork(2);
                testsupport::buttonDown(1);
                testsupport::letToolkitWork(2);
                for (int step = 1; step <= 8; ++step) {
                    // The eight steps add up to 80 pixels right and 32 up. A 16:9 shape would need
                    // 45 up for 80 across, so the ratio checked later has to come from the editor,
                    // not from the pointer's path.
                    testsupport::pointerTo(from.x + 10 * step, from.y - 4 * step);
                    testsupport::letToolkitWork(2);
                }
                testsupport::buttonUp(1);
                // The pointer events arrive through the X server, so the result is awaited rather
                // than read straight after the release.
                testsupport::waitUntil([&] { return bounds(dialog->getEndResult()).width < endBefore.width; },
                                       10000);
                testsupport::letToolkitWork(3);
                endDragged = bounds(dialog->getEndResult());

                startBefore = bounds(dialog->getStartResult());
                // ProcessEvent runs the handler before it returns, so the swapped rectangles can
                // be read at once.
                wxCommandEvent swap(wxEVT_BUTTON, CKenBurnsDialog::kIdSwap);
                dialog->GetEventHandler()->ProcessEvent(swap);
                startSwapped = bounds(dialog->getStartResult());
                endSwapped = bounds(dialog->getEndResult());

                NameAnswer name("Mine");
                wxCommandEvent add(wxEVT_BUTTON, CKenBurnsDialog::kIdAddToTemplates);
                dialog->GetEventHandler()->ProcessEvent(add);
                templates = dialog->getTemplateList()->getCount();
                // A new template is expected at the end of the list: with a count of 9 it has
                // index 8.
                added = dialog->getTemplateList()->getName(templates - 1);

                // Taken after the swap, so Start now carries the dragged rectangle, and before
                // EndModal, while the dialog still holds its state.
                dialog->rectanglesToParams(expected.get());
                dialog->EndModal(wxID_OK);
            },
            wxID_CANCEL);
        wxCommandEvent command(wxEVT_MENU, CBrindeckFrame::kKenBurnsId);
        command.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(command);
    }
    // 600 times 9/16 is 337.5, rounded up to 338.
    EXPECT_EQ(document, wxSize(600, 338));
    EXPECT_TRUE(onHandle) << "the corner handle under the pointer";
    // The margin of 20 units keeps a mere rounding difference from passing as a drag.
    EXPECT_LT(endDragged.width, endBefore.width - 20);
    EXPECT_NEAR(endDragged.x + endDragged.width, endBefore.x + endBefore.width, 1.0)
        << "the right edge stays";
    EXPECT_NEAR(endDragged.width / endDragged.height, 16.0 / 9.0, 1e-6);
    EXPECT_NEAR(startSwapped.x, endDragged.x, 1e-6);
    EXPECT_NEAR(startSwapped.width, endDragged.width, 1e-6);
    EXPECT_NEAR(endSwapped.x, startBefore.x, 1e-6);
    EXPECT_NEAR(endSwapped.width, startBefore.width, 1e-6);
    EXPECT_EQ(added, "Mine");

    const orvo::P<halv::CKenBurnsParams> params = picture->getKenBurnsParams();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->getEffectType(), halv::kKenBurnsCustom);
    // Both sides come from the same rectangles, so they must agree to within a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(params->getStartX(), expected->getStartX());
    EXPECT_DOUBLE_EQ(params->getStartZ(), expected->getStartZ());
    EXPECT_DOUBLE_EQ(params->getEndY(), expected->getEndY());
    EXPECT_DOUBLE_EQ(params->getEndZ(), expected->getEndZ());

    const std::string path = m_dir.file("motion.bdkprj");
    m_frame->writeProjectFile(wxString::FromUTF8(path));
    const std::string text = testsupport::readFile(path);
    // %g keeps six significant digits and drops trailing zeros, so 0.123456789 is searched for as
    // 0.123457; the project file has to write the number the same way.
    const std::string endz =
        "name=\"endz\" value=\"" + std::string(wxString::Format("%g", params->getEndZ()).utf8_str());
    EXPECT_NE(text.find("<kenburns>"), std::string::npos);
    EXPECT_NE(text.find(endz), std::string::npos) << endz << "\n" << text;

    // The dialog goes with the frame's Destroy; its template list writes then.
    testsupport::letToolkitWork(5);
    wxString user;
    wxFFile file(userFile, "r");
    ASSERT_TRUE(file.IsOpened());
    file.ReadAll(&user);
    EXPECT_NE(user.Find("text=\"Mine\""), wxNOT_FOUND) << user;
    EXPECT_EQ(user.Find("textid"), wxNOT_FOUND) << "only the user's own templates";
    wxString effects = user;
    // Replace returns the number of replacements and serves as a counter here, on a copy so that
    // the failure message still shows the whole file. The blank after the tag name keeps an
    // enclosing "<effects>" from being counted.
    EXPECT_EQ(effects.Replace("<effect ", ""), 1u) << user;
}

} // namespace
