// The frame's item commands in the real frame under Xvfb: rotation, frame
// steps, transitions (menu, popup entries and the dialog), Ken Burns, the
// slide duration dialog's follow-up, cut search, title and credits.

#include "DialogTestEnvironment.h"
#include "JuxTestSupport.h"
#include "PictureFixtures.h"

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/BrindeckFrame.h"
#include "halv/CreditsWizard.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DynamicRowListBoxRow.h"
#include "halv/EditGraphicElementDialog.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/JUXVideo.h"
#include "halv/KenBurnsDialog.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectMusicDialog.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/ThemeList.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include "graphics/GraphicText.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

using halv::CBrindeckFrame;
using halv::CSlideshowHalvernFrame;
using halv::CTrackListBoxPictureItem;
using halv::CTrackListBoxVideoTransitionItem;

// M_PI is not part of standard C++, so pi is taken as the arc cosine of -1. The tests compare
// angles with it to within 1e-12.
const double kPi = std::acos(-1.0);

// Keeps what the frame shows while a cut search runs.
class WatchingFrame : public CBrindeckFrame {
public:
    using CBrindeckFrame::CBrindeckFrame;
    // Both values are copied before the base class gets the call, since taking up a finished
    // search clears the overlay text and starts the backup timer again. Read after the base call
    // they would show the state past the search and not the one during it.
    void onCutDetectionFinished(double time) override
    {
        overlayDuringSearch = m_overlayText;
        timerDuringSearch = m_autosaveTimer->IsRunning();
        ++finished;
        CBrindeckFrame::onCutDetectionFinished(time);
    }
    // Writes the member directly, so a test can put the frame in the state of a running search
    // without starting one.
    void setOverlayText(const wxString& text) { m_overlayText = text; }
    // As after a save: nothing to ask about.
    void markSaved()
    {
        // The flag goes first and the title is built after it, so that the title's "*" disappears
        // together with the mark. The other way round the title would still be made from the old
        // flag.
        clearModified();
        updateWindowTitle();
    }
    using CBrindeckFrame::askToDiscardChanges;
    // Null unless a wizard is running: the credits test sees the wizard's own address here from
    // inside the dialog and a null pointer once the dialog has closed.
    halv::CCreditsWizard* runningCreditsWizard() const { return m_creditsWizard; }
    const wxString& getOverlayText() const { return m_overlayText; }
    wxString overlayDuringSearch;
    // Starts as true, so a false value can only have been written by a search that really
    // finished.
    bool timerDuringSearch = true;
    // Counts the calls of the override above; 0 means that no search came to an end, whatever the
    // overlay and the timer look like.
    int finished = 0;
};

// Gives each test a new main frame and a new folder. A test fills the track list with addPictures,
// puts the frame on an item with standOn or showTime, and runs commands through send or button.
// Those return only after the command is done, dialogs included, so whatever is to answer a dialog
// must be set up beforehand.
class FrameItemCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object is reached through a global function and is not made anew by the
        // fixture, so the aspect ratio is set again here, before the frame is built.
        halv::getApp()->setAspectRatio(1);
        m_frame = projecttest::showMainFrame<WatchingFrame>(wxSize(1100, 760));
    }
    void TearDown() override
    {
        // Destroy on a top-level window only queues the frame for deletion, and wxWidgets deletes
        // it when the event loop is next idle. The toolkit gets its turn here so that the old
        // frame does not live on into the next test.
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
    }

    halv::CSlideshowTrackListBox* list() const { return m_frame->getTrackList(); }

    // Wide JPEGs in a row, laid out with the show's lengths.
    std::vector<orvo::P<CTrackListBoxPictureItem>> addPictures(int count)
    {
        // The pictures come back in the order they were added, so an index in a test is also the
        // place among the pictures. At 96 by 48 the colour ramps reach 190 and 188 and stay inside
        // a byte, while 40 * i gives each picture a colour of its own. The sides differ on
        // purpose: the rotation test tells a turned thumbnail by them.
        std::vector<orvo::P<CTrackListBoxPictureItem>> pictures;
        for (int i = 0; i < count; ++i) {
            const std::string path = m_dir.file("p" + std::to_string(i) + ".jpg");
            fixtures::writeJpeg(path, 96, 48, [i](int x, int y) {
                return fixtures::Bgra{std::uint8_t(40 * i), std::uint8_t(x * 2), std::uint8_t(y * 4), 255};
            });
            pictures.push_back(list()->addPicture(wxFileName(wxString::FromUTF8(path)), 5, -1));
        }
        // Start and end times are read by almost all the tests that follow, so the layout is
        // brought up to date once after the last picture and not after each one.
        m_frame->retimeTrackList();
        // The relayout's notice reaches the frame before the test goes on.
        testsupport::letToolkitWork(5);
        return pictures;
    }

    void waitForThumbnails()
    {
        // The wait is bounded: after 400 rounds it gives up, so a thumbnail that never arrives
        // makes the test's own expectation fail and does not hang the run. The toolkit has to run
        // in between because the results are taken up in its event loop.
        for (int round = 0; round < 400 && list()->getResolver()->getPendingCount() > 0; ++round) {
            testsupport::letToolkitWork(2);
        }
        // The pending count may reach zero while events that follow from the last result are still
        // queued; this lets them through before the test looks.
        testsupport::letToolkitWork(5);
    }

    // The event is handled before ProcessWindowEvent returns. If the command opens a modal dialog,
    // this call stays inside it until the dialog ends, which is why the tests create their
    // DriveWhenModal object first.
    void send(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // The event goes to the frame under the button's id and not to the button, so the frame's
    // handler runs even if the button is hidden or disabled. The name must exist in the frame, as
    // the result of FindWindow is used unchecked.
    void button(const char* name) { send(wxEVT_BUTTON, m_frame->FindWindow(name)->GetId()); }

    // The event starts out enabled, so false means that a handler switched the command off. An id
    // that no handler answers also reads as true.
    bool updateEnabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.Enable(true);
        m_frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    }

    // Puts the editor on the one picture (as the show's position does).
    void standOn(const orvo::P<CTrackListBoxPictureItem>& picture)
    {
        // The middle of the picture keeps clear of the transitions at its ends, and the picture
        // must have been laid out before. The items are set last, so the editor holds exactly this
        // picture whatever showTime put there.
        m_frame->showTime((picture->getStart() + picture->getEnd()) / 2, true);
        m_frame->getEditorPanel()->setCurrentItems({picture});
    }

    // The index must be below getAnimationCount(). The result is put into a P of its own within
    // the same expression, while the temporary from getAnimation still exists.
    orvo::P<halv::CAnimationItem> animation(int index) const
    {
        return orvo::P<halv::CAnimationItem>(orvo::dynamicCast<halv::CAnimationItem>(
            halv::getApp()->getPluginManager()->getAnimation(index).get()));
    }

    // A member of the fixture, so it is destroyed after TearDown: the picture files are still
    // there while the frame shuts down.
    testsupport::TempDir m_dir;
    // A bare pointer because wxWidgets deletes the window itself after Destroy; the fixture must
    // not delete it.
    WatchingFrame* m_frame = nullptr;
};

TEST(RotatedAngle, StaysInTheHalfOpenRangeAndSnaps)
{
    struct Case {
        double rotation, angle, expected;
    };
    // The results lie in the range from -pi, not included, to pi, included. In the first row pi +
    // pi/2 is 3pi/2, and one full turn less gives -pi/2. In the second, -pi/2 - pi/2 is -pi, which
    // is written as pi instead. In the third, pi/2 + 0.05 is pulled to pi/2.
    const double half = kPi / 2;
    // The last two rows hold the rule for a stored rotation that is not finite: the result is 0,
    // not the turn that was asked for, so a broken value is replaced by a usable one at the first
    // turn.
    const Case cases[] = {
        {kPi, half, -half},  // past pi wraps around
        {-half, -half, kPi}, // -pi itself is not in the range
        {0.05, half, half},  // within 0.1 of pi/2
        {0, half, half},
        {half, -half, 0},
        {-half + 0.05, -half, -kPi + 0.05}, // near -pi: no snap there
        {-0.05, -half, -half - 0.05},       // no snap at -pi/2
        {INFINITY, half, 0},
        {NAN, half, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " + " << c.angle);
        const double r = CSlideshowHalvernFrame::rotatedAngle(c.rotation, c.angle);
        EXPECT_NEAR(r, c.expected, 1e-12);
        // The comparison above accepts a value slightly beyond pi or at -pi when the expected one
        // is close to it. These two checks have no tolerance and so hold the open and the closed
        // end of the range exactly.
        EXPECT_GT(r, -kPi);
        EXPECT_LE(r, kPi);
    }
    // A huge stored value ends in the range at once.
    const double huge = CSlideshowHalvernFrame::rotatedAngle(1e300, half);
    // Neighbouring doubles near 1e300 lie far more than 2 pi apart, so taking off one turn at a
    // time would leave the value unchanged and never end. No particular angle can be expected from
    // such a value, hence only the range is checked.
    EXPECT_GT(huge, -kPi);
    EXPECT_LE(huge, kPi);
}

TEST_F(FrameItemCommands, RotateTurnsTheOnePictureAndAsksForAFreshThumbnail)
{
    const auto pictures = addPictures(3);
    // The thumbnails must be there before the turn. Otherwise the empty list found after it could
    // just as well mean that they had not been loaded yet.
    waitForThumbnails();
    const orvo::P<CTrackListBoxPictureItem>& picture = pictures[1];
    ASSERT_FALSE(picture->getThumbnails().empty());
    const wxSize wide = picture->getThumbnails().front().bitmap.GetSize();
    ASSERT_GT(wide.x, wide.y);

    standOn(picture);
    // Starting at the upper end of the range makes the left turn cross it: pi + pi/2 becomes
    // -pi/2. The right turn further down then gives -pi, which is stored as pi, so both ends are
    // crossed. The arrow keys go to pi/2 and back to pi.
    picture->setRotation(kPi);
    EXPECT_TRUE(updateEnabled(CBrindeckFrame::kRotateLeftId));
    send(wxEVT_BUTTON, CBrindeckFrame::kRotateLeftId);
    EXPECT_NEAR(picture->getRotation(), -kPi / 2, 1e-12);
    EXPECT_TRUE(m_frame->isModified());
    // The old thumbnail went; the new one comes upright.
    EXPECT_TRUE(picture->getThumbnails().empty());
    // The picture now stands at -pi/2, a quarter turn from upright, so the 96 by 48 source must
    // give a thumbnail that is taller than wide.
    waitForThumbnails();
    ASSERT_FALSE(picture->getThumbnails().empty());
    const wxSize upright = picture->getThumbnails().front().bitmap.GetSize();
    EXPECT_LT(upright.x, upright.y);

    send(wxEVT_BUTTON, CBrindeckFrame::kRotateRightId);
    EXPECT_NEAR(picture->getRotation(), kPi, 1e-12);
    // The arrow keys are the same commands.
    m_frame->onArrowKey(WXK_RIGHT);
    EXPECT_NEAR(picture->getRotation(), kPi / 2, 1e-12);
    m_frame->onArrowKey(WXK_LEFT);
    EXPECT_NEAR(picture->getRotation(), kPi, 1e-12);
    waitForThumbnails();

    // Two items at the position: nothing turns and the buttons are off.
    m_frame->getEditorPanel()->setCurrentItems({pictures[0], pictures[1]});
    EXPECT_FALSE(updateEnabled(CBrindeckFrame::kRotateLeftId));
    EXPECT_FALSE(updateEnabled(CBrindeckFrame::kRotateRightId));
    // Sent although the button is reported as off, so the handler itself has to ignore the command
    // with two current items. The picture at index 1 keeps the pi from the turns above.
    send(wxEVT_BUTTON, CBrindeckFrame::kRotateLeftId);
    EXPECT_NEAR(pictures[0]->getRotation(), 0, 1e-12);
    EXPECT_NEAR(pictures[1]->getRotation(), kPi, 1e-12);
}

TEST_F(FrameItemCommands, FrameStepsMoveOverAClipAndStopAtZero)
{
    // GTEST_SKIP returns from the test, so nothing below runs without the tool, and the test
    // counts as skipped and not as failed.
    if (!juxtest::haveTool("ffmpeg")) {
        GTEST_SKIP() << "no ffmpeg to make the clip";
    }
    const std::string clipPath = m_dir.file("clip.avi");
    // The generated clip has 25 frames a second for 3 seconds, which makes one frame 0.04 s. The
    // positions expected below are multiples of that.
    const juxtest::ToolResult made =
        juxtest::runTool({"ffmpeg", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=160x120:rate=25", "-t", "3", "-c:v", "mpeg4", "-q:v", "2", clipPath});
    ASSERT_EQ(made.rc, 0) << made.err;
    const orvo::P<halv::CTrackListBoxVideoClipItem> clip =
        list()->addVideoClip(wxFileName(wxString::FromUTF8(clipPath)), 0, 3, nullptr);
    ASSERT_TRUE(clip);
    // Checked first because the expected times depend on it; with another rate the steps would be
    // wrong for a reason that has nothing to do with the buttons.
    ASSERT_DOUBLE_EQ(clip->getVideo()->getFrameRate(), 25);

    struct Case {
        int id;
        double from, to;
    };
    // The start at 0.2 is five frames into the clip. A single step moves 0.04 s, to 0.16 or 0.24.
    // The fast step forward moves 15 frames or 0.6 s, to 0.8. The fast step back would pass the
    // start of the show and stops at 0.
    const Case cases[] = {{CBrindeckFrame::kStepBackFastId, 0.2, 0.0},
                          {CBrindeckFrame::kStepBackId, 0.2, 0.16},
                          {CBrindeckFrame::kStepForwardId, 0.2, 0.24},
                          {CBrindeckFrame::kStepForwardFastId, 0.2, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts again from its own position, so a wrong step in one does not shift the
        // next.
        m_frame->showTime(c.from, true);
        send(wxEVT_BUTTON, c.id);
        EXPECT_NEAR(m_frame->getEditorPanel()->getPosition(), c.to, 1e-9);
        // Marker 1 has to follow the editor's position, because other commands, such as the
        // transition menu, find their item through it.
        EXPECT_NEAR(list()->getMarkerTime(1), c.to, 1e-9);
    }

    // On a picture the step buttons do nothing.
    const auto pictures = addPictures(1);
    const double onPicture = (pictures[0]->getStart() + pictures[0]->getEnd()) / 2;
    m_frame->showTime(onPicture, true);
    send(wxEVT_BUTTON, CBrindeckFrame::kStepForwardFastId);
    EXPECT_NEAR(m_frame->getEditorPanel()->getPosition(), onPicture, 1e-9);
}

TEST_F(FrameItemCommands, TheTransitionMenuSetsTheTransitionAtTheMarker)
{
    addPictures(3);
    orvo::P<CTrackListBoxVideoTransitionItem> item;
    // The item row holds pictures and transitions in one list, so each entry is cast and those of
    // another type give a null pointer. The first transition found is enough here.
    for (const auto& entry : list()->getItemRow()->items()) {
        if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get())) {
            item = t;
            break;
        }
    }
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isManualTransition());

    // The popup: one entry per transition with its id, a separator and
    // the dialog entry.
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    // createTransitionMenu returns a bare pointer to a menu that is attached to nothing, so the
    // test takes ownership and deletes it.
    std::unique_ptr<wxMenu> menu(m_frame->createTransitionMenu());
    const int count = plugins->getAnimationCount();
    ASSERT_GT(count, 1);
    ASSERT_EQ(int(menu->GetMenuItemCount()), count + 2);
    for (int i = 0; i < count; ++i) {
        const wxMenuItem* entry = menu->FindItemByPosition(std::size_t(i));
        // The id carries the choice: the first menu id plus the index in the catalogue. The menu
        // command gets its plug-in back from the id alone, so the entries must stand in the order
        // of the plug-in manager.
        EXPECT_EQ(entry->GetId(), CBrindeckFrame::kFirstTransitionMenuId + i);
        EXPECT_EQ(entry->GetItemLabelText(), plugins->getAnimation(i)->getName());
    }
    EXPECT_TRUE(menu->FindItemByPosition(std::size_t(count))->IsSeparator());
    const wxMenuItem* extended = menu->FindItemByPosition(std::size_t(count + 1));
    EXPECT_EQ(extended->GetId(), CBrindeckFrame::kChooseTransitionId);
    EXPECT_EQ(extended->GetItemLabelText(), "Extended...");

    // A menu entry: the transition at marker 1 takes the plug-in, chosen.
    const int index = count - 1;
    // The command carries no item; it works on the transition under marker 1. The marker therefore
    // goes to the middle of the transition before the command is sent.
    list()->setMarkerTime(1, (item->getStart() + item->getEnd()) / 2);
    send(wxEVT_MENU, CBrindeckFrame::kFirstTransitionMenuId + index);
    EXPECT_EQ(item->getTransition().get(), animation(index).get());
    EXPECT_TRUE(item->isManualTransition());
    EXPECT_TRUE(m_frame->isModified());

    // Away from any transition, or past the catalogue, nothing changes.
    item->setManualTransition(false);
    list()->setMarkerTime(1, item->getStart() - 1.5);
    // Confirms that 1.5 s before the transition is really free of any other, as the next command
    // needs a marker with no transition under it.
    ASSERT_FALSE(list()->getTransitionItemAt(list()->getMarkerTime(1)));
    send(wxEVT_MENU, CBrindeckFrame::kFirstTransitionMenuId);
    // These two ids lie outside what the menu offers, one just past the last plug-in and one just
    // past the last menu id. They are handed to the method directly, so they arrive there whatever
    // range the event table covers.
    m_frame->onTransitionMenu(CBrindeckFrame::kFirstTransitionMenuId + count);
    m_frame->onTransitionMenu(CBrindeckFrame::kLastTransitionMenuId + 1);
    EXPECT_EQ(item->getTransition().get(), animation(index).get());
    EXPECT_FALSE(item->isManualTransition());
}

TEST_F(FrameItemCommands, OnlyOkInTheTransitionDialogMarksTheTransitionAsChosen)
{
    addPictures(2);
    orvo::P<CTrackListBoxVideoTransitionItem> item;
    for (const auto& entry : list()->getItemRow()->items()) {
        if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get())) {
            item = t;
        }
    }
    ASSERT_TRUE(item);
    const orvo::P<halv::CAnimationItem> before = item->getTransition();
    list()->setMarkerTime(1, (item->getStart() + item->getEnd()) / 2);
    bool cancelShown = false;

    {
        // The braces limit the driver to one dialog. It must exist before the command is sent, and
        // it must be gone before the next one is set up for the same dialog class.
        projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> cancel(
            [&](halv::CSelectSingleTransitionsDialog* dialog) {
                cancelShown = true;
                dialog->EndModal(wxID_CANCEL);
            });
        send(wxEVT_MENU, CBrindeckFrame::kChooseTransitionId);
    }
    // Without this check the expectations below would also hold if the dialog had never opened.
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(item->getTransition().get(), before.get());
    EXPECT_FALSE(item->isManualTransition());
    // addPictures works on the track list directly and does not mark the project, so the flag is
    // still clear unless the cancelled command set it.
    EXPECT_FALSE(m_frame->isModified());

    // OK with another row: the item takes it and keeps it as the user's.
    long chosenRow = -1;
    orvo::P<halv::CPluginItem> chosen;
    {
        projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> ok(
            [&](halv::CSelectSingleTransitionsDialog* dialog) {
                // The first row that is not the present transition is chosen; with the same one,
                // OK would leave nothing to tell apart. The row's item is kept in chosen because
                // the dialog and its rows are out of reach after the command.
                const auto& rows = dialog->getListedItems();
                for (std::size_t row = 0; row < rows.size(); ++row) {
                    if (rows[row].get() != before.get()) {
                        chosenRow = long(row);
                        chosen = orvo::P<halv::CPluginItem>(rows[row]);
                        break;
                    }
                }
                dialog->getTransitionList()->SetSelection(int(chosenRow));
                dialog->EndModal(wxID_OK);
            });
        send(wxEVT_MENU, CBrindeckFrame::kChooseTransitionId);
    }
    ASSERT_GE(chosenRow, 0);
    // The two pointers have different static types, so the item's transition is converted to the
    // base class before the addresses are compared.
    EXPECT_EQ(static_cast<halv::CPluginItem*>(item->getTransition().get()), chosen.get());
    EXPECT_TRUE(item->isManualTransition());
    EXPECT_TRUE(m_frame->isModified());
}

TEST_F(FrameItemCommands, KenBurnsOkMakesTheMotionCustomAndTheProjectKeepsIt)
{
    const auto pictures = addPictures(2);
    waitForThumbnails();
    m_frame->getSlideDuration()->setKenBurnsEffectType(halv::kKenBurnsZoomNoBorder);
    // showTime alone is used here, so the command has to find the picture through the position and
    // not through items set by hand.
    m_frame->showTime((pictures[0]->getStart() + pictures[0]->getEnd()) / 2, true);
    const orvo::P<halv::CKenBurnsParams> before = pictures[0]->getKenBurnsParams();

    // Cancel leaves the picture's motion as it was.
    {
        projecttest::DriveWhenModal<halv::CKenBurnsDialog> cancel(
            [](halv::CKenBurnsDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
        send(wxEVT_BUTTON, CBrindeckFrame::kKenBurnsId);
    }
    // The same object, not just equal values: Cancel must not even swap the parameters for a copy.
    EXPECT_EQ(pictures[0]->getKenBurnsParams().get(), before.get());
    EXPECT_FALSE(m_frame->isModified());

    double length = 0;
    {
        projecttest::DriveWhenModal<halv::CKenBurnsDialog> ok([&](halv::CKenBurnsDialog* dialog) {
            // Read while the dialog is open and compared later, as the dialog cannot be asked any
            // more after the command returns.
            length = dialog->getDuration();
            // Writes 0, 0 and 0.25 into the start of the motion, and the 0.25 comes back as
            // getStartZ below. Changing the motion this way must also turn the effect type from
            // the show's setting into the custom one.
            dialog->valuesToElement(dialog->getStartResult().get(), 0, 0, 0.25);
            dialog->EndModal(wxID_OK);
        });
        send(wxEVT_MENU, CBrindeckFrame::kKenBurnsId);
    }
    const orvo::P<halv::CKenBurnsParams> params = pictures[0]->getKenBurnsParams();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->getEffectType(), halv::kKenBurnsCustom);
    EXPECT_NEAR(params->getStartZ(), 0.25, 1e-6);
    // The length offered by the dialog is the picture's own span plus one transition, so it is
    // longer than end minus start whenever the show has transitions.
    EXPECT_NEAR(length,
                pictures[0]->getEnd() - pictures[0]->getStart() +
                    m_frame->getSlideDuration()->getEffectiveTransitionDuration(),
                1e-9);
    EXPECT_TRUE(m_frame->isModified());

    const std::string path = m_dir.file("motion.bdkprj");
    // The motion must survive saving as well. 0.25 is exact in binary, so it can be searched for
    // as text without rounding digits.
    m_frame->writeProjectFile(wxString::FromUTF8(path));
    const std::string text = testsupport::readFile(path);
    EXPECT_NE(text.find("<kenburns"), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"startz\" value=\"0.25\""), std::string::npos) << text;
}

TEST_F(FrameItemCommands, TheSlideDurationDialogsFollowUpOnTheTransitionAndMotionSettings)
{
    const auto pictures = addPictures(4);
    waitForThumbnails();
    halv::CSlideDuration* settings = m_frame->getSlideDuration();
    settings->setTransition(animation(0));
    settings->setKenBurnsEffectType(halv::kKenBurnsRandom);
    // Laid out again after the default transition changed, so that the transition items marked
    // below already belong to that setting.
    m_frame->retimeTrackList();
    std::vector<orvo::P<CTrackListBoxVideoTransitionItem>> old;
    for (const auto& entry : list()->getItemRow()->items()) {
        if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get())) {
            t->setManualTransition(true);
            // The old items are held in P and not as bare addresses, so the address of one that
            // left the list cannot turn up again for a new item and spoil the comparison after the
            // dialog.
            old.emplace_back(t);
        }
    }
    ASSERT_EQ(old.size(), 3u);
    // One picture with motion of the user's, the others with random ones.
    const orvo::P<halv::CKenBurnsParams> custom = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    // This picture gets a fixed object whose address is compared later; only motions of the custom
    // type may outlive the change of the show's effect.
    pictures[0]->setKenBurnsParams(custom.get());
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        pictures[i]->setKenBurnsParams(halv::CKenBurnsParams::create(halv::kKenBurnsRandom).get());
    }

    {
        projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> ok(
            [](halv::CAdjustSlideDurationDialog* dialog) {
                // Random transitions: no default one.
                dynamic_cast<wxCheckBox*>(dialog->FindWindow("RandomTransitionCheckbox"))->SetValue(true);
                // The effect type's value serves as the row number, so the rows of this choice
                // must stay in the order of the effect types.
                dynamic_cast<wxChoice*>(dialog->FindWindow("KenBurnsComboBox"))
                    ->SetSelection(halv::kKenBurnsZoomNoBorder);
                dialog->EndModal(wxID_OK);
            });
        button("ChangePictureDurationButton");
    }
    // Every earlier transition item went, the user's choices with them.
    for (const auto& entry : list()->getItemRow()->items()) {
        if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get())) {
            for (const auto& gone : old) {
                EXPECT_NE(t, gone.get());
            }
            EXPECT_FALSE(t->isManualTransition());
        }
    }
    // The user's motion stays; the others are made again for the new type.
    EXPECT_EQ(pictures[0]->getKenBurnsParams().get(), custom.get());
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        const orvo::P<halv::CKenBurnsParams> motion = pictures[i]->getKenBurnsParams();
        // A picture without any motion is accepted too; what must not be left is one of the random
        // motions set above.
        EXPECT_TRUE(!motion || motion->getEffectType() == halv::kKenBurnsZoomNoBorder) << i;
    }
    EXPECT_TRUE(m_frame->isModified());

    // Cancel in the properties dialog changes nothing.
    m_frame->getSlideDuration()->setTransition(animation(0));
    m_frame->retimeTrackList();
    // Counted after the new layout and before the dialog, so a difference can only come from the
    // cancelled command.
    const std::size_t items = list()->getItemRow()->items().size();
    {
        projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> cancel(
            [](halv::CAdjustSlideDurationDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
        button("PropertiesButton");
    }
    EXPECT_EQ(list()->getItemRow()->items().size(), items);
    EXPECT_EQ(settings->getTransition().get(), animation(0).get());
}

TEST_F(FrameItemCommands, ThePropertiesButtonReTimesTheShowWithTheManualLengths)
{
    const auto pictures = addPictures(3);
    // With automatic lengths off, the values set in the dialog decide the timing of the show.
    m_frame->getSlideDuration()->setAutoLengthEnabled(false);
    int page = -1;
    {
        projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> ok(
            [&](halv::CAdjustSlideDurationDialog* dialog) {
                page = dynamic_cast<wxNotebook*>(dialog->FindWindow("m_notebook1"))->GetSelection();
                testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                            "slide_duration_dialog.png");
                for (const auto& [name, value] :
                     {std::pair{"PictureLengthSlider", 50}, {"TransitionLengthSlider", 15}}) {
                    auto* slider = dynamic_cast<wxSlider*>(dialog->FindWindow(name));
                    slider->SetValue(value);
                    // SetValue on a slider sends no event, so the dialog would not notice the new
                    // value. The event a user's move would cause is built by hand and goes through
                    // the slider's own handler.
                    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
                    moved.SetInt(value);
                    slider->GetEventHandler()->ProcessEvent(moved);
                }
                // OK is pressed through the button's event and not by ending the dialog from
                // outside, so the dialog's own handling of the press is part of the test.
                wxWindow* button = dialog->FindWindow("OKButton");
                wxCommandEvent press(wxEVT_BUTTON, button->GetId());
                button->GetEventHandler()->ProcessEvent(press);
            });
        button("PropertiesButton");
    }
    // This button opens the dialog on its second page, as notebook pages count from 0.
    EXPECT_EQ(page, 1);
    // The sliders count in tenths of a second: 50 becomes 5.0 s and 15 becomes 1.5 s.
    EXPECT_DOUBLE_EQ(m_frame->getSlideDuration()->getPictureDuration(), 5.0);
    EXPECT_NEAR(m_frame->getSlideDuration()->getTransitionDuration(), 1.5, 1e-6);
    // Each picture starts 5 s plus the 1.5 s transition after the one before.
    EXPECT_NEAR(pictures[1]->getStart() - pictures[0]->getStart(), 6.5, 1e-6);
    EXPECT_TRUE(m_frame->isModified());
}

TEST_F(FrameItemCommands, EditingASubtitleSetsItsLengthAndFadeOnlyOnOk)
{
    addPictures(3);
    // The subtitle starts at 2 and lasts 4 seconds, so it ends at 6 before any editing.
    const orvo::P<halv::CTrackListBoxSubtitleItem> subtitle =
        list()->addSubtitleFromDocument(graphics::CGraphicText::create().get(), 2, 4);
    ASSERT_TRUE(subtitle);
    subtitle->setFadeDuration(1);
    // The edit button works on the selection, so the subtitle has to be selected before either
    // dialog is opened.
    list()->selectItem(subtitle.get(), false);
    const double total = list()->getTotalLength();

    {
        projecttest::DriveWhenModal<halv::CEditGraphicElementDialog> cancel(
            [](halv::CEditGraphicElementDialog* dialog) {
                // The slider is moved before Cancel, so the test shows that a changed value is
                // dropped and not merely that an untouched dialog changes nothing.
                dialog->getDurationSlider()->SetValue(7);
                dialog->EndModal(wxID_CANCEL);
            });
        button("EditMovieButton");
    }
    EXPECT_DOUBLE_EQ(subtitle->getEnd() - subtitle->getStart(), 4);
    EXPECT_DOUBLE_EQ(subtitle->getFadeDuration(), 1);

    int maximum = 0;
    {
        projecttest::DriveWhenModal<halv::CEditGraphicElementDialog> ok(
            [&](halv::CEditGraphicElementDialog* dialog) {
                testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(),
                                            "edit_graphic_element_dialog.png");
                maximum = dialog->getDurationSlider()->GetMax();
                dialog->getDurationSlider()->SetValue(7);
                dialog->getFadeSlider()->SetValue(2);
                dialog->EndModal(wxID_OK);
            });
        button("EditMovieButton");
    }
    // The longest duration on offer is what is left of the show after the subtitle's start at 2,
    // cut to whole seconds. A subtitle can thus not be stretched past the end here.
    EXPECT_EQ(maximum, int(total - 2));
    EXPECT_DOUBLE_EQ(subtitle->getStart(), 2);
    // The start stays and the end moves: 2 plus the new length of 7 is 9.
    EXPECT_DOUBLE_EQ(subtitle->getEnd(), 9);
    EXPECT_DOUBLE_EQ(subtitle->getFadeDuration(), 2);
    EXPECT_TRUE(m_frame->isModified());
}

TEST_F(FrameItemCommands, DeleteRemovesTheSelectionAndUpdatesTheCount)
{
    const auto pictures = addPictures(3);
    list()->selectItem(pictures[1].get(), false);
    button("MovieDeleteButton");
    EXPECT_EQ(list()->getPictureCount(), 2);
    // The count in the status bar covers pictures only; transitions share the row with them but
    // are not counted.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Itemcount: 2");
}

TEST_F(FrameItemCommands, TheMusicDialogsOkWithoutMusicSwitchesAutomaticLengthsOff)
{
    addPictures(3);
    halv::CSlideDuration* settings = m_frame->getSlideDuration();
    // Switched on first, so that OK has something to switch off. Setting it here does not mark the
    // project, as the check after Cancel shows.
    settings->setAutoLengthEnabled(true);
    {
        projecttest::DriveWhenModal<halv::CSlideshowSelectMusicDialog> cancel(
            [](halv::CSlideshowSelectMusicDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
        button("MovieMusicButton");
    }
    EXPECT_TRUE(settings->isAutoLengthEnabled());
    EXPECT_FALSE(m_frame->isModified());

    bool shown = false;
    {
        projecttest::DriveWhenModal<halv::CSlideshowSelectMusicDialog> ok(
            [&](halv::CSlideshowSelectMusicDialog* dialog) {
                shown = true;
                dialog->EndModal(wxID_OK);
            });
        button("MovieMusicButton");
    }
    EXPECT_TRUE(shown);
    // Automatic lengths are taken away when the dialog is confirmed with no music chosen, while
    // the pictures themselves stay in the show.
    EXPECT_FALSE(settings->isAutoLengthEnabled());
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_EQ(list()->getPictureCount(), 3);
}

TEST_F(FrameItemCommands, CutSearchOverAPictureLeavesNoTextAndKeepsTheBackupTimer)
{
    // Only a clip is searched (the frame's clip tests run real searches).
    addPictures(1);
    for (const int id : {CBrindeckFrame::kNextCutId, CBrindeckFrame::kPreviousCutId}) {
        // The interval of one minute is far longer than the test takes, so the timer cannot fire
        // in between, and it only stops if the command stops it.
        m_frame->getAutosaveTimer()->Start(60000);
        send(wxEVT_BUTTON, id);
        testsupport::letToolkitWork(3);
        // The command must give up before any search is started: the override that counts finished
        // searches has not been reached.
        EXPECT_EQ(m_frame->finished, 0) << id;
        EXPECT_TRUE(m_frame->getOverlayText().empty()) << id;
        EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning()) << id;
    }
}

TEST_F(FrameItemCommands, ACutSearchThatEndsOnAWorkerIsTakenUpOnTheGuiThread)
{
    const auto pictures = addPictures(2);
    standOn(pictures[1]);
    // The marker is put to 0 while the editor stands on the second picture, so the later move of
    // the marker to the editor's position is visible.
    list()->setMarkerTime(1, 0);
    m_frame->setOverlayText("searching for next cut");
    m_frame->getAutosaveTimer()->Stop();
    // The qualified name skips the override in WatchingFrame, so the recording fields are not
    // written on the worker. join waits for the call to end, which makes the checks below free of
    // a race and leaves the main thread no chance to run its event loop in the meantime.
    std::thread([this] { m_frame->CSlideshowHalvernFrame::onCutDetectionFinished(1); }).join();
    // Nothing of the frame changed on the worker.
    EXPECT_EQ(m_frame->getOverlayText(), "searching for next cut");
    EXPECT_EQ(list()->getMarkerTime(1), 0);
    EXPECT_FALSE(m_frame->getAutosaveTimer()->IsRunning());
    // Only now does the event loop run and take up what the worker handed over: the text is
    // cleared, the marker follows the editor and the backup timer starts again.
    testsupport::letToolkitWork(3);
    EXPECT_EQ(m_frame->getOverlayText(), "");
    EXPECT_DOUBLE_EQ(list()->getMarkerTime(1), m_frame->getEditorPanel()->getPosition());
    EXPECT_GT(list()->getMarkerTime(1), 0);
    EXPECT_TRUE(m_frame->getAutosaveTimer()->IsRunning());
}

TEST_F(FrameItemCommands, TheTitleIsAskedOnlyForTheDefaultTitle)
{
    halv::CSlideDuration* settings = m_frame->getSlideDuration();
    settings->setDefaultTitle(false);
    settings->setTitle("Kept");
    // No driver is set up here, so a dialog would have nothing to close it. With a title that is
    // not the default one, the method answers true at once and keeps it.
    EXPECT_TRUE(m_frame->editTitle());
    EXPECT_EQ(settings->getTitle(), "Kept");

    settings->setDefaultTitle(true);
    {
        wxString caption;
        projecttest::DriveWhenModal<halv::CEditTitleDialog> ok([&](halv::CEditTitleDialog* dialog) {
            testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "edit_title_dialog.png");
            // Copied while the dialog is open and compared after editTitle has returned.
            caption = dialog->GetTitle();
            dialog->getTitleEdit()->SetValue("Summer");
            dialog->EndModal(wxID_OK);
        });
        EXPECT_TRUE(m_frame->editTitle());
        EXPECT_EQ(caption, "Edit slideshow title");
    }
    EXPECT_EQ(settings->getTitle(), "Summer");
    EXPECT_TRUE(m_frame->isModified());
    {
        projecttest::DriveWhenModal<halv::CEditTitleDialog> cancel(
            [](halv::CEditTitleDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
        // False tells the caller that the user gave up, unlike the true given when no question was
        // needed.
        EXPECT_FALSE(m_frame->editTitle());
    }
    EXPECT_EQ(settings->getTitle(), "Summer");
}

// Finishes the credits wizard from its first page: the position, the type
// and the background kind as asked, the duration typed on the editor page.
struct CreditsChoice {
    // The tests fill this struct with designated initialisers, which must follow the order of
    // declaration. Moving a field breaks the calls that name it; a new one needs a default, since
    // most calls set only a few.
    bool end = false;
    bool fading = true;
    // The window name of the radio button to choose, looked up on the background page; it must
    // match a control there.
    const char* background = "TransparentRadioButton";
    // Kept as text because it is typed into the field as it stands, including values such as "0"
    // or "400" that the frame later refuses or cuts.
    const char* duration = "6";
    // Called on the editor page before the wizard finishes.
    std::function<void(halv::CCreditsWizard*)> onEditor = nullptr;
};

void finishCredits(halv::CCreditsWizard* wizard, const CreditsChoice& choice)
{
    // ASSERT macros leave a function with a plain return, so this lambda and finishCredits itself
    // must return nothing.
    const auto check = [wizard](const char* name) {
        auto* radio = dynamic_cast<wxRadioButton*>(wizard->FindWindow(name));
        ASSERT_NE(radio, nullptr) << name;
        radio->SetValue(true);
    };
    // Goes on by the wizard's own forward button and then lets the toolkit work, so the page
    // change is complete before the next control is looked up.
    const auto next = [wizard] {
        projecttest::click(wizard, wxID_FORWARD);
        testsupport::letToolkitWork(2);
    };
    check(choice.end ? "EndRadioButton" : "StartRadioButton");
    next();
    check(choice.fading ? "FadingPagesRadioButton" : "ScrollingPageRadioButton");
    next();
    testsupport::letToolkitWork(2);
    // Searched on the background page only, so a control of the same name on another page cannot
    // be taken by mistake.
    auto* kind = dynamic_cast<wxRadioButton*>(wizard->getBackgroundPage()->FindWindow(choice.background));
    ASSERT_NE(kind, nullptr);
    kind->SetValue(true);
    next();
    wxWindow* page = wizard->GetCurrentPage();
    // The fading and the scrolling editor both have a field of this name, so it is looked up on
    // the page now shown and not in the whole wizard.
    auto* duration = dynamic_cast<wxTextCtrl*>(page->FindWindow("DurationTextField"));
    ASSERT_NE(duration, nullptr);
    // ChangeValue sends no text event, unlike SetValue; the wizard has to read the field when it
    // finishes.
    duration->ChangeValue(choice.duration);
    if (choice.onEditor) {
        choice.onEditor(wizard);
    }
    // On the editor page the forward button is the last step, so this ends the wizard and lets the
    // waiting command go on.
    next();
}

// Gives the credits of the first entry at a position, 1 for the end and kBegin for the start, or
// null if there is none. The pointer is borrowed from the entry, so it must be fetched again after
// a command that may replace or remove that entry.
halv::CCreditsWizardResult* creditsAt(CSlideshowHalvernFrame* frame, std::int32_t position)
{
    const auto entries = frame->getTrackList()->getCreditsWithPosition(position);
    auto* entry =
        entries.empty() ? nullptr : orvo::dynamicCast<halv::CTrackListBoxCreditsItem>(entries.front().get());
    return entry ? entry->peekCredits() : nullptr;
}

TEST_F(FrameItemCommands, TheCreditsButtonRunsTheWizardAndInsertsTheCredits)
{
    addPictures(3);
    const double length = list()->getTotalLength();
    EXPECT_TRUE(m_frame->FindWindow("CreditsButton")->IsShown());
    bool forwarded = false;
    {
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive([&](halv::CCreditsWizard* wizard) {
            // While it runs the frame hands its menu, update-UI and key
            // events to it first.
            forwarded = m_frame->runningCreditsWizard() == wizard;
            finishCredits(wizard,
                          {.end = true, .fading = true, .background = "UseColorBackgroundRadioButton"});
        });
        button("CreditsButton");
    }
    EXPECT_TRUE(forwarded);
    EXPECT_EQ(m_frame->runningCreditsWizard(), nullptr);
    halv::CCreditsWizardResult* end = creditsAt(m_frame, 1);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getType(), halv::CCreditsWizardResult::kFading);
    EXPECT_DOUBLE_EQ(end->getDuration(), 6);
    EXPECT_EQ(end->getDocumentCount(), 1);
    // Credits on a colour at the end are added to the show, so the total grows by their full 6
    // seconds.
    EXPECT_NEAR(list()->getTotalLength(), length + 6, 1e-6);
    EXPECT_TRUE(m_frame->isModified());

    // A new end result replaces the end entry; Cancel changes nothing.
    {
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive([](halv::CCreditsWizard* wizard) {
            finishCredits(wizard, {.end = true,
                                   .fading = true,
                                   .background = "UseColorBackgroundRadioButton",
                                   .duration = "4"});
        });
        EXPECT_TRUE(m_frame->addCredits());
    }
    EXPECT_EQ(list()->getCreditsWithPosition(1).size(), 1u);
    // The 4 seconds take the place of the earlier 6: the total is length + 4 and not length + 10.
    EXPECT_NEAR(list()->getTotalLength(), length + 4, 1e-6);
    {
        // The driver does nothing with the wizard, so it ends unfinished, and the frame treats
        // that as Cancel.
        projecttest::DriveWhenModal<halv::CCreditsWizard> cancel([](halv::CCreditsWizard*) {});
        EXPECT_FALSE(m_frame->addCredits());
    }
    EXPECT_NEAR(list()->getTotalLength(), length + 4, 1e-6);
}

TEST_F(FrameItemCommands, ScrollingCreditsTakeTemplatesOverTheShowsFrame)
{
    addPictures(2);
    std::int32_t modules = 0;
    projecttest::DriveWhenModal<halv::CCreditsWizard> drive([&](halv::CCreditsWizard* wizard) {
        finishCredits(wizard, {.fading = false, .duration = "8", .onEditor = [&](halv::CCreditsWizard* w) {
                                   halv::creditswizard::CEditScrollingPage* page = w->getScrollingPage();
                                   ASSERT_EQ(w->GetCurrentPage(), page);
                                   modules = page->getModulesList()->getModuleCount();
                                   // With at least two modules, the first and the last used below
                                   // are different templates.
                                   ASSERT_GE(modules, 2);
                                   page->insertTemplate(0, true);
                                   page->insertTemplate(modules - 1, false);
                                   // The show's frame behind the screen once the scrolling rests.
                                   wxTimer timer;
                                   wxTimerEvent rested(timer);
                                   page->onPreviewTimer(rested);
                                   testsupport::saveWindowGrab(w, "credits_wizard_scrolling.png");
                               }});
    });
    ASSERT_TRUE(m_frame->addCredits());
    halv::CCreditsWizardResult* begin = creditsAt(m_frame, halv::CCreditsWizardResult::kBegin);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->getType(), halv::CCreditsWizardResult::kScrolling);
    EXPECT_TRUE(begin->isTransparent());
    ASSERT_EQ(begin->getDocumentCount(), 1);
    // A template may bring more than one element, so two is the least that both insertions can
    // leave.
    EXPECT_GE(begin->getDocument(0)->getElementCount(), 2) << "the two templates";
    EXPECT_DOUBLE_EQ(begin->getDuration(), 8);
}

TEST_F(FrameItemCommands, TransparentCreditsFitTheShow)
{
    // No show: opaque black, or refused without a length.
    {
        testsupport::ModalAnswers answers;
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive(
            [](halv::CCreditsWizard* wizard) { finishCredits(wizard, {.duration = "0"}); });
        // An empty show has no length to fit the credits to, so a duration of 0 is refused with
        // one message and nothing is inserted.
        EXPECT_FALSE(m_frame->addCredits());
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Credits can't be added");
        EXPECT_TRUE(list()->getCreditsWithPosition(0).empty());
    }
    {
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive(
            [](halv::CCreditsWizard* wizard) { finishCredits(wizard, {.duration = "5"}); });
        EXPECT_TRUE(m_frame->addCredits());
        halv::CCreditsWizardResult* begin = creditsAt(m_frame, 0);
        ASSERT_NE(begin, nullptr);
        // The choice was the transparent background, but with no picture to show through, the
        // result is changed to a single colour, black.
        EXPECT_EQ(begin->getBackgroundType(), halv::CCreditsWizardResult::kSingleColour);
        EXPECT_EQ(begin->getColour(), *wxBLACK);
    }
    {
        // A refusal keeps the credits there were.
        testsupport::ModalAnswers answers;
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive(
            [](halv::CCreditsWizard* wizard) { finishCredits(wizard, {.duration = "0"}); });
        EXPECT_FALSE(m_frame->addCredits());
        // The one entry is that of the 5 second run before, so a refusal must come before any old
        // credits are taken out. The entry is then removed to give the next part a show without
        // credits.
        ASSERT_EQ(list()->getCreditsWithPosition(0).size(), 1u);
        list()->removeItem(list()->getCreditsWithPosition(0).front().get());
    }
    addPictures(2);
    // Read before the credits are added, since it is the limit that the wizard's result is
    // measured against.
    const double free = list()->getCreditsFreeLength();
    ASSERT_GT(free, 2);
    testsupport::ModalAnswers answers;
    projecttest::DriveWhenModal<halv::CCreditsWizard> drive(
        [](halv::CCreditsWizard* wizard) { finishCredits(wizard, {.fading = false, .duration = "250"}); });
    EXPECT_TRUE(m_frame->addCredits());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Credits duration changed");
    // The 250 seconds asked for are more than the show has free, so they are cut to whole seconds,
    // and the message names that number. If 12.7 s were free, both the text and the duration would
    // say 12.
    EXPECT_NE(answers.shown()[0].message.Find(wxString::Format("%g", std::trunc(free))), wxNOT_FOUND)
        << answers.shown()[0].message;
    halv::CCreditsWizardResult* begin = creditsAt(m_frame, 0);
    ASSERT_NE(begin, nullptr);
    EXPECT_TRUE(begin->isTransparent());
    EXPECT_DOUBLE_EQ(begin->getDuration(), std::trunc(free));
}

TEST_F(FrameItemCommands, CreditsBeyondTheEntryLimitAreCutTo300Seconds)
{
    addPictures(1);
    testsupport::ModalAnswers answers;
    projecttest::DriveWhenModal<halv::CCreditsWizard> drive([](halv::CCreditsWizard* wizard) {
        // On a colour at the end the credits are not tied to the length of the pictures, so even a
        // show of one picture takes them up to the limit: 400 becomes 300.
        finishCredits(wizard,
                      {.end = true, .background = "UseColorBackgroundRadioButton", .duration = "400"});
    });
    ASSERT_TRUE(m_frame->addCredits());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Credits duration changed");
    EXPECT_NE(answers.shown()[0].message.Find("300"), wxNOT_FOUND);
    const auto entries = list()->getCreditsWithPosition(1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_DOUBLE_EQ(creditsAt(m_frame, 1)->getDuration(), 300);
    auto* entry = orvo::dynamicCast<halv::CTrackListBoxCreditsItem>(entries.front().get());
    // The cut has to reach the layout as well: the span of the entry in the track list must agree
    // with the shortened result.
    EXPECT_NEAR(entry->getEnd() - entry->getStart(), 300, 1e-6);
}

TEST_F(FrameItemCommands, EditingACreditsEntryReplacesItOnOk)
{
    addPictures(2);
    {
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive([](halv::CCreditsWizard* wizard) {
            finishCredits(wizard, {.end = true, .background = "UseColorBackgroundRadioButton"});
        });
        ASSERT_TRUE(m_frame->addCredits());
    }
    const auto entries = list()->getCreditsWithPosition(1);
    ASSERT_EQ(entries.size(), 1u);
    list()->setSelection({entries.front()});
    // The entry's context command "Edit" (6257).
    const auto editEntry = [this] {
        // The event is sent to the track list, where the context menu belongs, and not to the
        // frame. The command works on the selection, so the entry is selected first.
        wxCommandEvent event(wxEVT_MENU, halv::CSlideshowTrackListBox::kEditSubtitleMenuId);
        event.SetEventObject(list());
        list()->ProcessWindowEvent(event);
    };
    {
        projecttest::DriveWhenModal<halv::CCreditsWizard> cancel([](halv::CCreditsWizard* wizard) {
            // Editing an entry opens the wizard directly on the editor page for its type, with the
            // earlier pages left out.
            EXPECT_EQ(wizard->GetCurrentPage(), wizard->getFadingPage());
            // A page is added before the wizard is left unfinished, so the count of 1 afterwards
            // proves that the edits do not reach the entry without OK.
            wizard->getFadingPage()->addNewPage();
        });
        editEntry();
    }
    EXPECT_EQ(creditsAt(m_frame, 1)->getDocumentCount(), 1) << "Cancel keeps the entry";
    // Taken from the list again and not from the earlier vector, so the selection holds what is in
    // the list now.
    list()->setSelection({list()->getCreditsWithPosition(1).front()});
    {
        projecttest::DriveWhenModal<halv::CCreditsWizard> drive([](halv::CCreditsWizard* wizard) {
            // With a single page there is nothing to go back to, and the forward button finishes
            // the wizard, hence its label.
            EXPECT_FALSE(wizard->getBackButton()->IsShown());
            EXPECT_EQ(wizard->getNextButton()->GetLabel(), "Ok");
            wizard->getFadingPage()->addNewPage();
            projecttest::click(wizard, wxID_FORWARD);
        });
        editEntry();
    }
    // Still one entry, now with the first page and the added one: the edited result replaces the
    // old and does not stand beside it.
    EXPECT_EQ(list()->getCreditsWithPosition(1).size(), 1u);
    EXPECT_EQ(creditsAt(m_frame, 1)->getDocumentCount(), 2);
}

// Every command that changes the show marks the project: the title gets its
// "*" and closing asks first. A cancelled dialog, or an addition of nothing
// readable, leaves the project as it was.
TEST_F(FrameItemCommands, EveryCommandThatChangesTheShowMarksTheProject)
{
    halv::CSlideDuration* settings = m_frame->getSlideDuration();
    // A fixed default makes the menu case below a real change, as it picks the plug-in at index 1
    // while the transitions start with index 0.
    settings->setTransition(animation(0));
    const auto pictures = addPictures(3);
    waitForThumbnails();
    const std::string unreadable = m_dir.write("broken.jpg", "no picture");
    const std::string extra = m_dir.file("extra.jpg");
    fixtures::writeJpeg(extra, 64, 48, [](int, int) { return fixtures::Bgra{200, 100, 50, 255}; });
    // The item is looked up on every use and never kept, because commands in the table, such as
    // the duration dialog, put new transition items in place of the old.
    auto transitionAtTheMarker = [&] {
        for (const auto& entry : list()->getItemRow()->items()) {
            if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(entry.get())) {
                list()->setMarkerTime(1, (t->getStart() + t->getEnd()) / 2);
                return;
            }
        }
        ADD_FAILURE() << "no transition";
    };
    // Returns a driver that takes a plain wxDialog, so one function serves all the dialog classes
    // used in the table.
    auto dialogEnds = [](int answer) { return [answer](wxDialog* dialog) { dialog->EndModal(answer); }; };
    auto drop = [&](const std::string& path) {
        // An unreadable picture is reported in a message of its own.
        testsupport::ModalAnswers report;
        // Calls the drop target as the toolkit would at the end of a drag. Waiting for the
        // thumbnails stays inside the function, so a message that comes up while the file is
        // loaded still finds report there to answer it.
        auto* target = dynamic_cast<wxFileDropTarget*>(list()->GetDropTarget());
        ASSERT_NE(target, nullptr);
        target->OnDropFiles(20, 20, wxArrayString(1, wxString::FromUTF8(path)));
        waitForThumbnails();
    };
    // The theme list's first theme into the show, as a double click does.
    auto applyFirstTheme = [&] {
        halv::CThemeList* themes = m_frame->getThemeLists().front();
        ASSERT_GT(themes->GetItemCount(), 0);
        standOn(pictures[0]);
        themes->Select(0);
        m_frame->applyTheme(themes);
    };

    // The cases run in this order on one frame and build on each other: the deletes at the end
    // take pictures that earlier cases have turned or moved, and the last one relies on the
    // selection being gone. Insert a new case with that in mind.
    const struct {
        const char* name;
        std::function<void()> command;
        bool changes;
    } cases[] = {
        {"rotate",
         [&] {
             standOn(pictures[0]);
             send(wxEVT_BUTTON, CBrindeckFrame::kRotateLeftId);
         },
         true},
        {"transition from the menu",
         [&] {
             transitionAtTheMarker();
             send(wxEVT_MENU, CBrindeckFrame::kFirstTransitionMenuId + 1);
         },
         true},
        {"transition dialog cancelled",
         [&] {
             transitionAtTheMarker();
             projecttest::DriveWhenModal<halv::CSelectSingleTransitionsDialog> cancel(
                 dialogEnds(wxID_CANCEL));
             send(wxEVT_MENU, CBrindeckFrame::kChooseTransitionId);
         },
         false},
        {"Ken Burns",
         [&] {
             standOn(pictures[1]);
             projecttest::DriveWhenModal<halv::CKenBurnsDialog> ok(dialogEnds(wxID_OK));
             send(wxEVT_BUTTON, CBrindeckFrame::kKenBurnsId);
         },
         true},
        {"Ken Burns cancelled",
         [&] {
             standOn(pictures[1]);
             projecttest::DriveWhenModal<halv::CKenBurnsDialog> cancel(dialogEnds(wxID_CANCEL));
             send(wxEVT_BUTTON, CBrindeckFrame::kKenBurnsId);
         },
         false},
        {"duration",
         [&] {
             projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> ok(dialogEnds(wxID_OK));
             button("ChangePictureDurationButton");
         },
         true},
        {"duration cancelled",
         [&] {
             projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> cancel(dialogEnds(wxID_CANCEL));
             button("ChangePictureDurationButton");
         },
         false},
        {"settings",
         [&] {
             projecttest::DriveWhenModal<halv::CAdjustSlideDurationDialog> ok(dialogEnds(wxID_OK));
             button("PropertiesButton");
         },
         true},
        {"music",
         [&] {
             projecttest::DriveWhenModal<halv::CSlideshowSelectMusicDialog> ok(dialogEnds(wxID_OK));
             button("MovieMusicButton");
         },
         true},
        {"music cancelled",
         [&] {
             projecttest::DriveWhenModal<halv::CSlideshowSelectMusicDialog> cancel(dialogEnds(wxID_CANCEL));
             button("MovieMusicButton");
         },
         false},
        {"title",
         [&] {
             // Needed each time, as a title once entered is no longer the default one and
             // editTitle would then return without a dialog.
             settings->setDefaultTitle(true);
             projecttest::DriveWhenModal<halv::CEditTitleDialog> ok([](halv::CEditTitleDialog* dialog) {
                 dialog->getTitleEdit()->SetValue("Summer " +
                                                  wxString::Format("%d", int(wxGetUTCTime() % 1000)));
                 dialog->EndModal(wxID_OK);
             });
             m_frame->editTitle();
         },
         true},
        {"title cancelled",
         [&] {
             // The case before has just entered a title, so the default has to be set again. As
             // the case expects no mark, setting it must not count as a change either.
             settings->setDefaultTitle(true);
             projecttest::DriveWhenModal<halv::CEditTitleDialog> cancel(dialogEnds(wxID_CANCEL));
             m_frame->editTitle();
         },
         false},
        {"theme", applyFirstTheme, true},
        {"move", [&] { m_frame->onDragEnd(list(), 1, 0, 10); }, true},
        {"drop of a picture", [&] { drop(extra); }, true},
        {"drop of an unreadable file only", [&] { drop(unreadable); }, false},
        {"delete",
         [&] {
             // The last picture, without transitions: the relayout after the
             // delete moves nothing.
             settings->setTransition(nullptr);
             m_frame->retimeTrackList();
             testsupport::letToolkitWork(3);
             list()->selectItem(pictures[2].get(), false);
             // Dropping the transition and the new layout may mark the project themselves, so the
             // mark is cleared again right before the delete and can only come from that.
             m_frame->markSaved();
             button("MovieDeleteButton");
         },
         true},
        {"the Delete key",
         [&] {
             list()->selectItem(pictures[1].get(), false);
             m_frame->markSaved();
             // wxWidgets offers a key to the window as a char hook event before normal key
             // handling; the frame catches Delete there, so the event is built as that type.
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_DELETE;
             key.SetEventObject(m_frame);
             m_frame->ProcessWindowEvent(key);
         },
         true},
        {"delete without a selection",
         [&] {
             // The delete before took the selection.
             ASSERT_TRUE(list()->getSelection().empty());
             button("MovieDeleteButton");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the previous command left queued is its own.
        waitForThumbnails();
        // Comes after the wait, so late results of the previous command cannot mark the project
        // once the flag is cleared.
        m_frame->markSaved();
        c.command();
        // Some changes are reported by events that are still queued when the command returns, so
        // they are let through before the flag is read.
        testsupport::letToolkitWork(3);
        EXPECT_EQ(m_frame->isModified(), c.changes);
        EXPECT_EQ(m_frame->GetTitle().EndsWith("*"), c.changes) << m_frame->GetTitle();
        testsupport::ModalAnswers answers(wxID_NO);
        // The question is answered with No, so a changed project refuses to be discarded and gives
        // false. An unchanged one gives true without asking, which the count of shown messages
        // confirms.
        EXPECT_EQ(m_frame->askToDiscardChanges(), !c.changes);
        ASSERT_EQ(answers.shown().size(), c.changes ? 1u : 0u);
        if (c.changes) {
            EXPECT_EQ(answers.shown()[0].caption, "Close window?");
        }
    }
}

} // namespace
