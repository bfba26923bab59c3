// Every dialog the main frame opens, in the real frame under Xvfb: it opens
// centred over the frame, and Escape closes it when it has a Cancel or Close
// button (as pressing that button does).

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"

#include "graphics/GraphicText.h"
#include "halv/BrindeckFrame.h"
#include "halv/FinishedEncodingDialog.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/profile/MediaFormats.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using halv::CBrindeckFrame;

wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// Answers the request for files without showing a dialog, so that the test reaches the dialog
// which follows. The object is handed to nobody; it works through its base class while it exists.
class FileDialogs : public projecttest::FileDialogAnswers {
public:
    wxArrayString showOpenFileDialog(wxWindow*, const wxString&, const wxString&, const wxString&, bool, int,
                                     const wxString&) override
    {
        return answer;
    }
    wxArrayString answer;
};

// What the first dialog shown (no message box) did: where it asked to be
// shown, and whether Escape ended it.
struct DialogSeen {
    wxString name;
    wxRect rect;
    bool closedByEscape = false;
    int returnCode = 0;
};

// wxWidgets calls a registered hook before any modal dialog is shown. The queued work below holds
// `this`, so a watcher has to live until the dialogs opened under it have ended; the modal calls
// in the test see to that.
class WatchTheFirstDialog : public wxModalDialogHook {
public:
    WatchTheFirstDialog() { Register(); }
    ~WatchTheFirstDialog() override { Unregister(); }

    std::vector<DialogSeen> seen;
    std::vector<wxString> messages;

protected:
    int Enter(wxDialog* dialog) override
    {
        // A result other than `wxID_NONE` becomes the dialog's answer and it is never shown.
        // Message boxes are thus answered with No, and their text is kept for the test to report.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(box->GetMessage());
            return wxID_NO;
        }
        // A dialog opened while another is still being examined passes through unrecorded.
        if (m_busy) {
            return wxID_NONE;
        }
        m_busy = true;
        // Where the dialog asks to be shown, before the window system (or a
        // window manager) has placed it.
        const wxRect asked(dialog->GetPosition(), dialog->GetSize());
        // The hook runs before the modal loop starts. Queued like this, the work is done inside
        // the loop, when the dialog is shown and can take a key.
        dialog->CallAfter([this, dialog, asked] {
            testsupport::letToolkitWork(5);
            DialogSeen entry;
            entry.name = typeid(*dialog).name();
            entry.rect = asked;
            // Escape where the keyboard is: the focused control or the dialog.
            wxWindow* target = wxWindow::FindFocus();
            // Without a focus, or with the focus in another window, the key would miss the dialog,
            // so it is then sent to the dialog itself.
            if (!target || wxGetTopLevelParent(target) != dialog) {
                target = dialog;
            }
            // The char hook is the first event of a key press and travels from the focused control
            // up to the dialog, which is where Escape is turned into a button.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(target);
            target->GetEventHandler()->ProcessEvent(escape);
            testsupport::letToolkitWork(2);
            // Ending the dialog clears its modal state at once, but its modal loop cannot return
            // before this function does, so the dialog may still be asked here.
            entry.closedByEscape = !dialog->IsModal();
            entry.returnCode = dialog->GetReturnCode();
            seen.push_back(entry);
            // A dialog that ignored Escape is ended all the same; otherwise the call that opened
            // it would never return and the remaining cases would not run. The entry is already
            // recorded as not closed.
            if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
            }
            m_busy = false;
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    bool m_busy = false;
};

class FrameDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        halv::getApp()->setAspectRatio(1);
        // The formats belong to the application and stay loaded from one test to the next.
        if (!halv::getApp()->getMediaFormats()) {
            halv::getApp()->loadOutputProfiles();
        }
        m_frame = projecttest::showMainFrame<CBrindeckFrame>(wxSize(1000, 720));
        // Away from the screen's corner, so that a dialog there shows.
        m_frame->Move(300, 180);
        testsupport::letToolkitWork(5);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
    }

    // The event is handled before the call returns. If it opens a modal dialog, this comes back
    // only when that has ended.
    void send(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // Looks the button up by its window name, which has to exist in the frame, and sends its click
    // under the id found.
    void button(const char* name) { send(wxEVT_BUTTON, m_frame->FindWindow(name)->GetId()); }

    wxString picture(const std::string& name)
    {
        const std::string path = m_dir.file(name);
        // At 96 x 54 the largest values are 95 * 2 = 190 and 53 * 4 = 212, so both fit into a
        // byte.
        fixtures::writeJpeg(path, 96, 54, [](int x, int y) {
            return fixtures::Bgra{std::uint8_t(x * 2), std::uint8_t(y * 4), 90, 255};
        });
        return wx(path);
    }

    // Three pictures with crossfades, a title over the first, the editor
    // standing on the second picture.
    void makeShow()
    {
        halv::CSlideshowTrackListBox* list = m_frame->getTrackList();
        const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
        for (int i = 0; i < plugins->getAnimationCount(); ++i) {
            // The crossfade is found by its text id, since its index depends on the plugins
            // loaded. It has to be set before the track list is retimed below, for the transition
            // case needs transitions between the pictures.
            if (plugins->getAnimation(i)->getTextId() == "gandrik.transition.crossfade") {
                m_frame->getSlideDuration()->setTransition(orvo::P<halv::CAnimationItem>(
                    orvo::dynamicCast<halv::CAnimationItem>(plugins->getAnimation(i).get())));
            }
        }
        for (int i = 0; i < 3; ++i) {
            m_pictures.push_back(
                list->addPicture(wxFileName(picture("p" + std::to_string(i) + ".jpg")), 5, -1));
        }
        m_frame->retimeTrackList();
        // Pictures are resolved in the background. The wait ends as soon as nothing is pending, or
        // after 300 rounds, so that a stuck one cannot hang the test.
        for (int round = 0; round < 300 && list->getResolver()->getPendingCount() > 0; ++round) {
            testsupport::letToolkitWork(2);
        }
        m_subtitle = list->addSubtitleFromDocument(graphics::CGraphicText::create().get(), 1, 3);
        const orvo::P<halv::CTrackListBoxPictureItem>& second = m_pictures[1];
        // The middle of the second picture is farthest from the transitions on both sides, so a
        // single picture is shown there.
        m_frame->showTime((second->getStart() + second->getEnd()) / 2, true);
        m_frame->getEditorPanel()->setCurrentItems({second});
        testsupport::letToolkitWork(5);
    }

    // Takes the first transition in the row and puts marker 1, the editor's position, in its
    // middle. A show without transitions is reported as a failure here, not later as a missing
    // dialog.
    void placeMarkerOnATransition()
    {
        halv::CSlideshowTrackListBox* list = m_frame->getTrackList();
        for (const auto& entry : list->getItemRow()->items()) {
            if (auto* transition = orvo::dynamicCast<halv::CTrackListBoxVideoTransitionItem>(entry.get())) {
                list->setMarkerTime(1, (transition->getStart() + transition->getEnd()) / 2);
                return;
            }
        }
        ADD_FAILURE() << "no transition";
    }

    testsupport::TempDir m_dir;
    CBrindeckFrame* m_frame = nullptr;
    std::vector<orvo::P<halv::CTrackListBoxPictureItem>> m_pictures;
    orvo::P<halv::CTrackListBoxSubtitleItem> m_subtitle;
};

// Within this of the frame's centre (a dialog taller than the room is
// moved into the screen).
constexpr int kCentreTolerance = 24;

TEST_F(FrameDialogs, EveryDialogOpensCentredOverTheFrameAndEscapeClosesIt)
{
    makeShow();
    FileDialogs files;
    // The cases run in this order on one frame and one show, so each finds what those before it
    // left behind. A new project comes last, since the others need the show.
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"file order",
         [&] {
             // Two files at once, because the dialog about their order needs more than one.
             files.answer.clear();
             files.answer.Add(picture("new1.jpg"));
             files.answer.Add(picture("new2.jpg"));
             button("MovieAddButton");
         }},
        {"transition",
         [&] {
             placeMarkerOnATransition();
             send(wxEVT_MENU, CBrindeckFrame::kChooseTransitionId);
         }},
        {"music", [&] { button("MovieMusicButton"); }},
        {"about", [&] { send(wxEVT_MENU, CBrindeckFrame::kAboutId); }},
        {"language", [&] { send(wxEVT_MENU, CBrindeckFrame::kLanguageId); }},
        {"settings", [&] { send(wxEVT_MENU, CBrindeckFrame::kSettingsId); }},
        {"Ken Burns", [&] { send(wxEVT_BUTTON, CBrindeckFrame::kKenBurnsId); }},
        {"picture duration", [&] { button("ChangePictureDurationButton"); }},
        {"properties", [&] { button("PropertiesButton"); }},
        {"element",
         [&] {
             // The button works on the selection, so the title has to be selected first.
             m_frame->getTrackList()->selectItem(m_subtitle.get(), false);
             button("EditMovieButton");
         }},
        {"title",
         [&] {
             m_frame->getSlideDuration()->setDefaultTitle(true);
             m_frame->editTitle();
         }},
        {"encode wizard",
         [&] { send(wxEVT_BUTTON, wxXmlResource::GetXRCID("HalvernFooterPanel_EncodeButton")); }},
        {"finished",
         [&] {
             // Made directly, without an encoding run. `getChoice()` returns when the dialog has
             // ended, and only then may it be destroyed.
             auto* finished = new halv::CFinishedEncodingDialog(m_frame, wxString());
             finished->getChoice();
             finished->Destroy();
         }},
        {"new project", [&] { send(wxEVT_MENU, CBrindeckFrame::kNewId); }},
    };
    const wxRect frame = m_frame->GetScreenRect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new watcher for each case: it starts with empty lists and is unregistered before the
        // next one begins.
        WatchTheFirstDialog watch;
        c.open();
        testsupport::letToolkitWork(3);
        EXPECT_EQ(watch.seen.size(), 1u);
        // No case expects a message box; one that appears is reported with its text.
        for (const wxString& message : watch.messages) {
            ADD_FAILURE() << "message: " << message;
        }
        // Nothing was recorded, so there is no first entry to read; the count above has already
        // failed, and the next case still runs.
        if (watch.seen.empty()) {
            continue;
        }
        const DialogSeen& dialog = watch.seen[0];
        // For a frame of 1000 x 720 at (300, 180) the centre is (800, 540). A dialog of 400 x 300
        // asked for at (600, 390) matches it exactly; left at (0, 0) its centre would be (200,
        // 150), far outside the tolerance.
        const wxPoint centre(dialog.rect.x + dialog.rect.width / 2, dialog.rect.y + dialog.rect.height / 2);
        const wxPoint frameCentre(frame.x + frame.width / 2, frame.y + frame.height / 2);
        EXPECT_NEAR(centre.x, frameCentre.x, kCentreTolerance) << dialog.name << " at " << dialog.rect.x;
        EXPECT_NEAR(centre.y, frameCentre.y, kCentreTolerance) << dialog.name << " at " << dialog.rect.y;
        EXPECT_TRUE(dialog.closedByEscape) << dialog.name;
    }
}

TEST_F(FrameDialogs, TheHelpWindowOpensCentredOverTheFrame)
{
    send(wxEVT_MENU, CBrindeckFrame::kHelpContentsId);
    // The help window is not modal, so the hook cannot see it. It gets time to open, and its real
    // place on the screen is measured instead.
    testsupport::letToolkitWork(20);
    wxHtmlHelpWindow* help = halv::getApp()->getHelpController()->GetHelpWindow();
    ASSERT_NE(help, nullptr);
    wxWindow* window = wxGetTopLevelParent(help);
    const wxRect frame = m_frame->GetScreenRect();
    const wxRect rect = window->GetScreenRect();
    EXPECT_NEAR(rect.x + rect.width / 2, frame.x + frame.width / 2, kCentreTolerance) << rect.x;
    EXPECT_NEAR(rect.y + rect.height / 2, frame.y + frame.height / 2, kCentreTolerance) << rect.y;
    // Forced, so that the close cannot be vetoed, and done before `TearDown()` destroys the frame.
    window->Close(true);
    testsupport::letToolkitWork(5);
}

} // namespace
