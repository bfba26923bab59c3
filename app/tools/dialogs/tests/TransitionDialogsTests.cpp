/*
 * Drives the single and random transition dialogs against the application's live plugin catalogue
 * and checks their rows, results, preview documents, overlay icon and resource errors. A test
 * usually opens a dialog without a parent, acts on its list and destroys it at the end; modal runs
 * go through a helper that queues the user's actions before the dialog blocks. Expected rows come
 * from reading the same catalogue that the dialogs list, so row n of a dialog is compared with
 * item n of that reading. The catalogue and the loaded XRC resources are shared by the whole
 * process, so a test that swaps either one must put it back for those that follow.
 */
#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectTransitionsDialog.h"
#include "orvo/wxglue/GuiThreadGlue.h"
#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/sstream.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using halv::CAnimationItem;
using halv::CPluginItem;
using halv::CSelectRandomTransitionsDialog;
using halv::CSelectSingleTransitionsDialog;

// The list's selection event, as a click on a row sends it.
void selectionEvent(wxListBox* list)
{
    // SetSelection on a wxListBox sends no event, so tests set the row first and then call this.
    // The row is read here, at the time of the call; with no row selected the event carries
    // wxNOT_FOUND.
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(list->GetSelection());
    // ProcessEvent runs the handlers before it returns, so the caller can check their effects on
    // the next line.
    list->GetEventHandler()->ProcessEvent(event);
}

// Runs `inside` from the dialog's modal loop, then clicks `end` when the
// dialog is still modal; `run` is what shows it.
template <class Run> auto whileModal(wxDialog* dialog, std::function<void()> inside, const char* end, Run run)
{
    // Queued before run() blocks, so the dialog's own event loop picks it up. The copy capture
    // keeps `inside` and `end` valid until then, while locals that `inside` refers to live on
    // because the caller is still waiting in run().
    wxTheApp->CallAfter([=] {
        if (inside)
            inside();
        if (dialog->IsModal())
            testsupport::clickNamed(dialog, end);
    });
    // Passes on whatever the dialog's modal call returns: the chosen item for the single dialog, a
    // bool for the random one.
    return run();
}

// Hands out the application's own manager, not a copy, so a reload made through it changes what
// every later caller sees.
const orvo::P<halv::CPluginManager>& catalogue()
{
    static const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    return plugins;
}

// The catalogue's offered transitions, as both dialogs list them.
std::vector<orvo::P<CAnimationItem>> offered()
{
    std::vector<orvo::P<CAnimationItem>> items;
    for (int i = 0; i < catalogue()->getAnimationCount(); ++i) {
        auto* item = dynamic_cast<CAnimationItem*>(catalogue()->getAnimation(i).get());
        // Keeps use values 0 and 2 and drops 1 and 3. The special place is not looked at, so the
        // result matches the dialogs' rows only as long as getAnimation does not yield such an
        // entry.
        if (item && (item->getUseOnly() == 0 || item->getUseOnly() == 2))
            items.emplace_back(item);
    }
    return items;
}

// Creation and initDialog are separate steps, and the result is ready for use only after both. The
// caller must call Destroy() on it.
template <class Dialog> Dialog* openDialog()
{
    auto* dialog = new Dialog(nullptr);
    dialog->initDialog();
    return dialog;
}

// Each test starts from the installed catalogue; one that loads its own
// puts the installed one back.
class TransitionDialogs : public ::testing::Test {
protected:
    // The sound device's returned blocks reach the preview's clock through
    // the GUI thread's framework messages, as in the program.
    static void SetUpTestSuite() { orvo::wxglue::installGuiThreadGlue(); }
    static void TearDownTestSuite() { orvo::wxglue::removeGuiThreadGlue(); }

    // Runs before m_dir is destroyed, so the catalogue no longer refers to the temporary folder
    // when that goes away.
    void TearDown() override
    {
        if (m_replaced) {
            const orvo::P<halv::CHalvernApp>& app = halv::getApp();
            catalogue()->setFolders(app->getAnimationsFolder(), app->getFilterFolder());
            catalogue()->loadPlugins();
        }
    }

    // A folder of descriptions (name, use, special place) made from the
    // installed crossfade.
    void loadCatalogue(const std::vector<std::tuple<const char*, int, int>>& entries)
    {
        const fs::path source =
            fs::path(halv::getApp()->getAnimationsFolder().GetPath().utf8_string()) / "crossfade";
        // Each entry becomes a folder of its own, with the name used three times: {"c_two", 2, 0}
        // gives folder c_two, text id test.c_two and text c_two, with useonly 2 and specialuse 0.
        for (const auto& [name, useOnly, special] : entries) {
            const fs::path folder = m_dir.path() / name;
            fs::create_directories(folder);
            for (const char* file : {"crossfade.render", "crossfade.png", "crossfade_menu.png"})
                fs::copy_file(source / file, folder / file);
            // The stream is a temporary that closes at the end of this statement, so the
            // description is completely written before loadPlugins reads it.
            std::ofstream(folder / "transition.xml")
                << "<transitionfile><name specialuse=\"" << special << "\" useonly=\"" << useOnly
                << "\" textid=\"test." << name << "\" text=\"" << name << "\"/>"
                << "<sequence src=\"crossfade.render\"/><icon src=\"crossfade.png\"/>"
                << "<icon-menu src=\"crossfade_menu.png\"/><params hide=\"false\"/></transitionfile>";
        }
        // Set before the folders change, so that TearDown restores the installed catalogue even if
        // loading stops halfway.
        m_replaced = true;
        catalogue()->setFolders(wxFileName::DirName(wxString::FromUTF8(m_dir.path().string())),
                                halv::getApp()->getFilterFolder());
        catalogue()->loadPlugins();
    }

    testsupport::TempDir m_dir;
    // True once the shared catalogue has been pointed at m_dir; tests that keep the installed one
    // skip the reload.
    bool m_replaced = false;
};

TEST_F(TransitionDialogs, BothListsHoldTheOfferedTransitionsInTheCatalogueOrder)
{
    // One entry for each use value from 0 to 3, one with a special place and a second plain one.
    // Only a_zero, c_two and f_zero may appear: 1 and 3 fail on use, and e_random fails on its
    // special place although its use is 0.
    loadCatalogue({{"a_zero", 0, 0},
                   {"b_one", 1, 0},
                   {"c_two", 2, 0},
                   {"d_three", 3, 0},
                   {"e_random", 0, 1},
                   {"f_zero", 0, 0}});
    for (bool random : {false, true}) {
        SCOPED_TRACE(random);
        // Both branches of the conditional need a common type; casting one to the base lets the
        // other convert to it.
        halv::CSelectTransitionsDialogBase* dialog = random
                                                         ? static_cast<halv::CSelectTransitionsDialogBase*>(
                                                               openDialog<CSelectRandomTransitionsDialog>())
                                                         : openDialog<CSelectSingleTransitionsDialog>();
        wxListBox* list = dialog->getTransitionList();
        EXPECT_EQ(list->GetId(), 6474);
        EXPECT_EQ(list->GetParent()->GetName(), "ListboxPanel");
        // Only the random dialog has check boxes; the single one must show a plain list.
        EXPECT_EQ(dynamic_cast<wxCheckListBox*>(list) != nullptr, random);
        const wxArrayString rows = list->GetStrings();
        EXPECT_EQ(std::vector<wxString>(rows.begin(), rows.end()),
                  (std::vector<wxString>{"a_zero", "c_two", "f_zero"}));
        ASSERT_EQ(dialog->getListedItems().size(), 3u);
        EXPECT_EQ(dialog->getListedItems()[1]->getTextId(), "test.c_two");
        EXPECT_EQ(dialog->getOverlayIcon(), nullptr);
        EXPECT_EQ(dialog->getPreview()->GetParent()->GetName(), "PreviewPanel");
        EXPECT_EQ(dialog->getPreview()->getBorderWidth(), 2);
        EXPECT_DOUBLE_EQ(dialog->getPreview()->getAspectRatio(), 16.0 / 9.0);
        EXPECT_FALSE(dialog->getPreview()->isFrameDropEnabled());
        EXPECT_TRUE(dialog->getPreview()->isOverlayAlwaysShown());
        EXPECT_EQ(dialog->getPreview()->getOverlayPainterListener(), dialog);
        dialog->Destroy();
    }
}

TEST_F(TransitionDialogs, SingleDialogTextsAndEndCodes)
{
    const auto items = offered();
    ASSERT_GE(items.size(), 3u);
    // Serves the label and icon checks only. The loop below opens a fresh dialog for each case
    // under the same name, and this one is destroyed after the loop.
    auto* dialog = openDialog<CSelectSingleTransitionsDialog>();
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog->FindWindow("FirstTextLabel"))->GetLabel(),
              "Select transition");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog->FindWindow("SecondTextLabel"))->GetLabel(),
              "Please select a new transition from the list.");
    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(dialog->FindWindow("TopLeftIcon"))->GetBitmap().GetSize(),
              wxSize(32, 32));

    struct Case {
        const char* name;
        orvo::P<CPluginItem> current;
        int pick; // row chosen in the dialog, -1 none
        const char* end;
        int code;
        orvo::P<CPluginItem> expected;
    };
    // An item of the catalogue that has no row in the list, which stands for a current transition
    // the dialog cannot highlight.
    const orvo::P<CPluginItem> unlisted = catalogue()->getRandomAnimation();
    ASSERT_TRUE(unlisted);
    // OK returns the row selected at that moment, abort returns the item passed in. With items[1]
    // as current and row 2 picked, OK gives items[2] and abort gives items[1], while an unlisted
    // or null item comes back unchanged on abort.
    const Case cases[] = {
        {"OK keeps the highlighted", orvo::P<CPluginItem>(items[1]), -1, "OkButton", wxID_OK,
         orvo::P<CPluginItem>(items[1])},
        {"OK with another row", orvo::P<CPluginItem>(items[1]), 2, "OkButton", wxID_OK,
         orvo::P<CPluginItem>(items[2])},
        {"abort after another row", orvo::P<CPluginItem>(items[1]), 2, "AbortButton", wxID_ABORT,
         orvo::P<CPluginItem>(items[1])},
        {"abort with an unlisted item", unlisted, -1, "AbortButton", wxID_ABORT, unlisted},
        {"abort without an item", nullptr, -1, "AbortButton", wxID_ABORT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = openDialog<CSelectSingleTransitionsDialog>();
        // Neither a row nor wxNOT_FOUND (-1), so the check below fails if the callback never ran.
        int highlighted = -2;
        const orvo::P<CPluginItem> chosen = whileModal(
            dialog,
            [&] {
                highlighted = dialog->getTransitionList()->GetSelection();
                // No selection event follows, so OK has to read the row from the list itself, and
                // the overlay icon stays null even in the cases that pick row 2.
                if (c.pick >= 0)
                    dialog->getTransitionList()->SetSelection(c.pick);
            },
            c.end, [&] { return dialog->selectTransition(c.current); });
        // Every listed current item in the cases is items[1], hence row 1; the unlisted and the
        // null one highlight nothing.
        EXPECT_EQ(highlighted, c.current && c.current != unlisted ? 1 : wxNOT_FOUND);
        EXPECT_EQ(dialog->GetReturnCode(), c.code);
        // Compares pointers: the dialog must return the very object of the catalogue, not an equal
        // one.
        EXPECT_EQ(chosen.get(), c.expected.get());
        // The preview of the current item loads at once; the icon waits.
        EXPECT_EQ(dialog->getOverlayIcon(), nullptr);
        // Holds for the null case too, since the preview document then still contains the two
        // pictures.
        EXPECT_FALSE(dialog->getPreview()->getVideoInfileText().empty());
        dialog->Destroy();
    }
    dialog->Destroy();
}

TEST_F(TransitionDialogs, SingleDialogRefusesOkWithoutARow)
{
    // Must exist before OK is clicked, because the refusal shows a message that this object
    // records.
    testsupport::ModalAnswers answers;
    auto* dialog = openDialog<CSelectSingleTransitionsDialog>();
    bool stayed = false;
    const orvo::P<CPluginItem> unlisted = catalogue()->getRandomAnimation();
    const orvo::P<CPluginItem> chosen = whileModal(
        dialog,
        [&] {
            // This first click is refused, so the dialog is still modal when the callback ends and
            // whileModal goes on to click abort, which ends the run.
            testsupport::clickNamed(dialog, "OkButton");
            stayed = dialog->IsModal();
        },
        "AbortButton", [&] { return dialog->selectTransition(unlisted); });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(chosen.get(), unlisted.get());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Please select a transition.");
    EXPECT_EQ(answers.shown()[0].caption, "Error");
    dialog->Destroy();
}

TEST_F(TransitionDialogs, RandomDialogEditsTheSetOnlyOnOk)
{
    const auto items = offered();
    ASSERT_GE(items.size(), 3u);
    // Collects the checked rows in ascending order, so the result does not depend on the order in
    // which they were checked.
    auto checked = [](CSelectRandomTransitionsDialog* dialog) {
        std::vector<unsigned> rows;
        for (unsigned row = 0; row < dialog->getCheckList()->GetCount(); ++row)
            if (dialog->getCheckList()->IsChecked(row))
                rows.push_back(row);
        return rows;
    };
    std::vector<unsigned> all;
    for (unsigned row = 0; row < items.size(); ++row)
        all.push_back(row);

    // An empty set: every row checked; OK gives every listed transition.
    {
        auto* dialog = openDialog<CSelectRandomTransitionsDialog>();
        std::vector<orvo::P<CAnimationItem>> set;
        std::vector<unsigned> start;
        EXPECT_TRUE(whileModal(
            dialog, [&] { start = checked(dialog); }, "OkButton",
            [&] { return dialog->selectTransitions(set); }));
        EXPECT_EQ(start, all);
        EXPECT_EQ(set, items);
        EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
        // No preview before a row is selected.
        EXPECT_FALSE(dialog->getPreview()->hasMovie());
        dialog->Destroy();
    }
    // Listed items check their rows; cancel leaves the set and says false.
    {
        auto* dialog = openDialog<CSelectRandomTransitionsDialog>();
        // Given in reverse row order on purpose: the rows checked are 0 and 2, but after a cancel
        // the set must still read items[2], items[0], so a mere reordering would be noticed.
        std::vector<orvo::P<CAnimationItem>> set{items[2], items[0]};
        const auto before = set;
        std::vector<unsigned> start;
        EXPECT_FALSE(whileModal(
            dialog,
            [&] {
                start = checked(dialog);
                // Gives the cancel a change to discard; without it an unchanged set would prove
                // nothing.
                dialog->getCheckList()->Check(1);
            },
            "AbortButton", [&] { return dialog->selectTransitions(set); }));
        EXPECT_EQ(start, (std::vector<unsigned>{0, 2}));
        EXPECT_EQ(set, before);
        EXPECT_EQ(dialog->GetReturnCode(), wxID_ABORT);
        dialog->Destroy();
    }
    // Only unlisted items: nothing checked, OK refused until a row is.
    {
        testsupport::ModalAnswers answers;
        auto* dialog = openDialog<CSelectRandomTransitionsDialog>();
        std::vector<orvo::P<CAnimationItem>> set{
            orvo::P<CAnimationItem>(dynamic_cast<CAnimationItem*>(catalogue()->getRandomAnimation().get()))};
        // Stops here if the random animation is missing or is no CAnimationItem, as the cast then
        // gives null.
        ASSERT_TRUE(set[0]);
        std::vector<unsigned> start;
        bool stayed = false;
        EXPECT_TRUE(whileModal(
            dialog,
            [&] {
                start = checked(dialog);
                testsupport::clickNamed(dialog, "OkButton");
                stayed = dialog->IsModal();
                // Checked as 2, then 1, yet the set must come back as items[1], items[2]: the
                // result follows row order. The unlisted item that was in the set before is gone
                // after OK.
                dialog->getCheckList()->Check(2);
                dialog->getCheckList()->Check(1);
            },
            "OkButton", [&] { return dialog->selectTransitions(set); }));
        EXPECT_TRUE(start.empty());
        EXPECT_TRUE(stayed);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "Please select at least one transition.");
        EXPECT_EQ(answers.shown()[0].caption, "Error");
        EXPECT_EQ(set, (std::vector<orvo::P<CAnimationItem>>{items[1], items[2]}));
        dialog->Destroy();
    }
}

// The tracks of an infile text's track list: (start, duration, is a filter).
struct Track {
    double start;
    double duration;
    bool plugin;
};

// Returns the tracks in document order, taking only those under an element named `list`. Text that
// does not parse gives an empty vector, the same as a document without such tracks.
std::vector<Track> tracks(const wxString& text, const wxString& list)
{
    wxStringInputStream stream(text);
    wxXmlDocument document(stream);
    std::vector<Track> found;
    if (!document.IsOk())
        return found;
    // A std::function because the lambda calls itself. It goes along the siblings and down into
    // the children; `here` is worked out anew for each node, so a track list affects its own
    // subtree and not the siblings after it.
    std::function<void(wxXmlNode*, bool)> walk = [&](wxXmlNode* node, bool inside) {
        for (; node; node = node->GetNext()) {
            const bool here = inside || node->GetName() == list;
            if (here && node->GetName() == "track") {
                double start = 0, duration = 0;
                // ToCDouble reads a decimal point whatever the user's locale is; a missing
                // attribute leaves the 0 set above.
                node->GetAttribute("start").ToCDouble(&start);
                node->GetAttribute("duration").ToCDouble(&duration);
                bool plugin = false;
                // Looks at direct children only: one `filter` child marks the track as a
                // transition's.
                for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                    plugin = plugin || child->GetName() == "filter";
                found.push_back({start, duration, plugin});
            }
            walk(node->GetChildren(), here);
        }
    };
    walk(document.GetRoot(), false);
    return found;
}

TEST_F(TransitionDialogs, ThePreviewPlaysTheTransitionBetweenTheTwoPictures)
{
    const auto items = offered();
    ASSERT_FALSE(items.empty());
    wxString video, audio;
    // A static call, so the documents can be checked without opening a dialog.
    CSelectSingleTransitionsDialog::buildPreviewDocuments(orvo::P<CPluginItem>(items[0]), video, audio);
    const std::vector<Track> pictures = tracks(video, "videotracklist");
    ASSERT_EQ(pictures.size(), 3u) << video;
    // The first picture runs from 0 to 4 s and the second from 1 to 5 s, so they overlap from 1 to
    // 4 s. The transition track starts at 1 and lasts 3 s, which is exactly that overlap.
    EXPECT_DOUBLE_EQ(pictures[0].start, 0);
    EXPECT_DOUBLE_EQ(pictures[0].duration, 4);
    EXPECT_DOUBLE_EQ(pictures[1].start, 1);
    EXPECT_DOUBLE_EQ(pictures[1].duration, 4);
    EXPECT_DOUBLE_EQ(pictures[2].start, 1);
    EXPECT_DOUBLE_EQ(pictures[2].duration, 3);
    EXPECT_TRUE(pictures[2].plugin);
    EXPECT_TRUE(video.Contains("preview_transition_first_image.jpg"));
    EXPECT_TRUE(video.Contains("preview_transition_second_image.jpg"));
    // The two documents are kept apart: the video text has no audio tracks and the audio text no
    // video tracks.
    EXPECT_TRUE(tracks(video, "audiotracklist").empty());
    EXPECT_TRUE(tracks(audio, "videotracklist").empty());

    // A null item: the two pictures alone.
    CSelectSingleTransitionsDialog::buildPreviewDocuments(nullptr, video, audio);
    EXPECT_EQ(tracks(video, "videotracklist").size(), 2u);

    // A row selection loads it at 400 x 225 with the three folders.
    auto* dialog = openDialog<CSelectSingleTransitionsDialog>();
    // Shown without a modal loop, so the test can send events and check the results directly.
    dialog->Show();
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    dialog->getTransitionList()->SetSelection(0);
    selectionEvent(dialog->getTransitionList());
    auto* preview = dialog->getPreview();
    // The same bitmap pointer as the item's, not a copy; row 0 corresponds to items[0].
    EXPECT_EQ(dialog->getOverlayIcon(), items[0]->getIcon());
    // The 16:9 shape of the preview: 400 * 9 / 16 = 225.
    EXPECT_EQ(preview->getRenderSize(), wxSize(400, 225));
    // The index decides the meaning: 0 is the filter folder, 1 the animations and 2 the themes,
    // each in the stored text form of its path.
    EXPECT_EQ(preview->getFolder(0),
              halv::filePathToStoredText(app->getFilterFolder().GetFullPath()).utf8_string());
    EXPECT_EQ(preview->getFolder(1),
              halv::filePathToStoredText(app->getAnimationsFolder().GetFullPath()).utf8_string());
    EXPECT_EQ(preview->getFolder(2),
              halv::filePathToStoredText(app->getThemesFolder().GetFullPath()).utf8_string());
    EXPECT_EQ(tracks(wxString::FromUTF8(preview->getVideoInfileText()), "videotracklist").size(), 3u);

    // A selection event with no row clears the icon and keeps the movie.
    const std::string loaded = preview->getVideoInfileText();
    dialog->getTransitionList()->SetSelection(wxNOT_FOUND);
    selectionEvent(dialog->getTransitionList());
    EXPECT_EQ(dialog->getOverlayIcon(), nullptr);
    EXPECT_EQ(preview->getVideoInfileText(), loaded);
    EXPECT_TRUE(preview->hasMovie());
    dialog->Destroy();
}

// The overlay icon set by hand, for the paint check.
class IconProbe : public CSelectSingleTransitionsDialog {
public:
    IconProbe() : CSelectSingleTransitionsDialog(nullptr) {}
    // Keeps the pointer only, so the bitmap must outlive every paint that follows.
    void setIcon(const wxBitmap* icon) { m_overlayIcon = icon; }
};

TEST_F(TransitionDialogs, TheOverlayIconSitsTenPixelsInsideTheBottomRightCorner)
{
    auto* dialog = new IconProbe;
    dialog->initDialog();
    wxImage white(24, 24);
    white.SetRGB(wxRect(0, 0, 24, 24), 255, 255, 255);
    const wxBitmap icon(white);
    // The second pass, with null, shows that nothing at all is painted without an icon.
    for (const wxBitmap* set : {&icon, static_cast<const wxBitmap*>(nullptr)}) {
        SCOPED_TRACE(set != nullptr);
        dialog->setIcon(set);
        wxBitmap target(400, 225);
        {
            // The inner block ends the device context, which releases the bitmap before its pixels
            // are read.
            wxMemoryDC dc(target);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dialog->paintOverlay(dc, wxRect(0, 0, 400, 225));
        }
        const wxImage image = target.ConvertToImage();
        wxRect lit;
        // Grows `lit` into the bounding box of all bright pixels, so a stray one anywhere outside
        // the icon would change the rectangle and fail the check.
        for (int y = 0; y < 225; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.GetRed(x, y) > 128)
                    lit = lit.IsEmpty() ? wxRect(x, y, 1, 1) : lit.Union(wxRect(x, y, 1, 1));
        // The left edge is 400 - 10 - 24 = 366 and the top edge 225 - 10 - 24 = 191.
        if (set)
            EXPECT_EQ(lit, wxRect(366, 191, 24, 24));
        else
            EXPECT_TRUE(lit.IsEmpty());
    }
    dialog->Destroy();
}

TEST_F(TransitionDialogs, ScreenshotsWithAPreviewFrame)
{
    const auto items = offered();
    ASSERT_FALSE(items.empty());
    struct Shot {
        bool random;
        const char* file;
    };
    for (const Shot& shot :
         {Shot{false, "tools_transition_single.png"}, Shot{true, "tools_transition_random.png"}}) {
        SCOPED_TRACE(shot.file);
        halv::CSelectTransitionsDialogBase* dialog = shot.random
                                                         ? static_cast<halv::CSelectTransitionsDialogBase*>(
                                                               openDialog<CSelectRandomTransitionsDialog>())
                                                         : openDialog<CSelectSingleTransitionsDialog>();
        dialog->Show();
        dialog->getTransitionList()->SetSelection(0);
        selectionEvent(dialog->getTransitionList());
        auto* preview = dialog->getPreview();
        // A frame inside the transition (1 s to 4 s).
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return preview->getPosition() > 1.5 || !preview->hasMovie(); }));
        // The wait above also ends when the movie is lost, so that a failed load does not run into
        // the time limit; this line tells the two outcomes apart.
        EXPECT_TRUE(preview->hasMovie());
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), shot.file);
        dialog->Destroy();
    }
}

// The program's resource file put aside for one of the tests' own.
class ScopedResources {
public:
    // The program's path is stored once, so the destructor reloads the same file that was unloaded
    // here.
    explicit ScopedResources(const fs::path& file)
        : m_program(halv::getApp()->getSkinFolder().GetPath() + "/halv.xrc"),
          m_own(wxString::FromUTF8(file.string()))
    {
        // Unloaded first, because with both files loaded a lookup by name could still find the
        // program's dialog.
        wxXmlResource::Get()->Unload(m_program);
        wxXmlResource::Get()->Load(m_own);
    }
    // Puts the program's file back on every way out of the scope, including a failed ASSERT or an
    // exception; later tests need it to open their dialogs.
    ~ScopedResources()
    {
        wxXmlResource::Get()->Unload(m_own);
        wxXmlResource::Get()->Load(m_program);
    }

private:
    wxString m_program;
    wxString m_own;
};

// Builds two resource files, one without any dialog and one whose dialog lacks a PreviewPanel, and
// expects error code 4 with the missing name from each.
TEST_F(TransitionDialogs, AMissingResourceIsTheMissingResourceError)
{
    // The program's dialog without the preview's panel.
    wxXmlDocument program(halv::getApp()->getSkinFolder().GetPath() + "/halv.xrc");
    ASSERT_TRUE(program.IsOk());
    wxXmlDocument withoutPreview;
    withoutPreview.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "resource"));
    // Carried over so that both made-up files are read under the same XRC format version as the
    // program's.
    const wxString version = program.GetRoot()->GetAttribute("version");
    if (!version.empty())
        withoutPreview.GetRoot()->AddAttribute("version", version);
    for (wxXmlNode* node = program.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetAttribute("name") == "halv.SelectRandomTransitionsDialog") {
            // The copy includes the children, so the renaming below leaves the loaded program
            // document as it is. AddChild later hands the copy to the new document, which then
            // owns it.
            wxXmlNode* copy = new wxXmlNode(*node);
            wxString text;
            wxStringOutputStream out(&text);
            // Searches depth first and renames the first PreviewPanel it meets; true stops the
            // search at every level. The panel stays in the layout, so the dialog still loads and
            // only the lookup by name fails.
            std::function<bool(wxXmlNode*)> drop = [&](wxXmlNode* parent) {
                for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext()) {
                    if (child->GetAttribute("name") == "PreviewPanel") {
                        // AddAttribute appends without replacing, so the old name has to go first.
                        child->DeleteAttribute("name");
                        child->AddAttribute("name", "SomethingElse");
                        return true;
                    }
                    if (drop(child))
                        return true;
                }
                return false;
            };
            // Without this check a changed resource, with no PreviewPanel in it, would make the
            // error test below meaningless.
            ASSERT_TRUE(drop(copy));
            withoutPreview.GetRoot()->AddChild(copy);
        }
    }
    const fs::path broken = m_dir.path() / "without_preview.xrc";
    ASSERT_TRUE(withoutPreview.Save(wxString::FromUTF8(broken.string())));
    const fs::path empty = m_dir.path() / "without_dialog.xrc";
    std::ofstream(empty) << "<?xml version=\"1.0\"?><resource version=\"" << version.utf8_string() << "\"/>";

    // Turns a thrown CError into its code and text, and a run without an error into (0, ""). Other
    // exceptions pass through and fail the test.
    auto kindOf = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const halv::CError& error) {
            return std::pair<int, wxString>(error.getCode(), wxString::FromUTF8(error.getString()));
        }
        return std::pair<int, wxString>(0, wxString());
    };
    {
        ScopedResources resources(empty);
        // The constructor itself throws, so no object is left to destroy. The single dialog asks
        // for the random dialog's resource name, which shows that both share one layout.
        EXPECT_EQ(kindOf([] { new CSelectSingleTransitionsDialog(nullptr); }),
                  std::make_pair(4, wxString("missing resource \"halv.SelectRandomTransitionsDialog\"")));
    }
    {
        ScopedResources resources(broken);
        // Assigned before initDialog runs, so the pointer survives the throw: construction
        // succeeds, the panel lookup in initDialog fails, and the half-made dialog can still be
        // destroyed.
        CSelectRandomTransitionsDialog* dialog = nullptr;
        EXPECT_EQ(kindOf([&] {
                      dialog = new CSelectRandomTransitionsDialog(nullptr);
                      dialog->initDialog();
                  }),
                  std::make_pair(4, wxString("missing resource \"PreviewPanel\"")));
        ASSERT_NE(dialog, nullptr);
        dialog->Destroy();
    }
    // The program's own resource is back.
    auto* dialog = openDialog<CSelectSingleTransitionsDialog>();
    dialog->Destroy();
}

} // namespace
