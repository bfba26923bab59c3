// Opening the single transition dialog over the installed catalogue: its
// construction, initDialog and the first preview frame of the highlighted
// transition drawn, against the same preview panel in a bare frame loading
// the same two texts to its first frame. Best of five rounds each; prints
// "dialog_open <ms> <bare ms> <ratio>" (aim: 1.3 or less). Needs a display.
//
//   transition_dialog_bench

#include "BenchToolkit.h"

#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/SkinManager.h"
#include "orvo/wxglue/GuiThreadGlue.h"
#include "testsupport/TempDir.h"
#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
// Timed rounds per side; the untimed opening of each in main comes on top.
constexpr int kRounds = 5;

double msSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Lets the toolkit run until the panel has drawn a frame (10 s at most).
bool firstFrame(vantel::wx::preview::CwxPreviewPanel* panel)
{
    // No main loop runs in this program, so the toolkit gets its turn through Yield, and the
    // panel's frame count is polled between turns. The argument true makes a nested call return
    // quietly. On a timeout the false becomes -1 in the caller, then -1 from best, and ends as
    // exit status 1.
    const auto begin = Clock::now();
    while (panel->getFrameCounts().frames < 1) {
        if (msSince(begin) > 10000)
            return false;
        wxTheApp->Yield(true);
    }
    return true;
}

double openDialog()
{
    const auto begin = Clock::now();
    auto* dialog = new halv::CSelectSingleTransitionsDialog(nullptr);
    dialog->initDialog();
    dialog->Show();
    wxListBox* list = dialog->getTransitionList();
    list->SetSelection(0);
    // SetSelection changes the list without sending an event, so the one a click would cause is
    // built by hand with the same id, source and row. ProcessEvent runs the handlers before it
    // returns.
    wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
    selected.SetEventObject(list);
    selected.SetInt(0);
    list->GetEventHandler()->ProcessEvent(selected);
    const bool drawn = firstFrame(dialog->getPreview());
    // Read before Destroy, so that closing is not counted. The Yield after it lets the toolkit
    // finish with the window before the next round opens another.
    const double ms = msSince(begin);
    dialog->Destroy();
    wxTheApp->Yield(true);
    return drawn ? ms : -1;
}

double openBare(const orvo::P<halv::CPluginItem>& item)
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    const auto begin = Clock::now();
    wxString video, audio;
    // Building the two texts lies inside the timed part.
    halv::CSelectTransitionsDialogBase::buildPreviewDocuments(item, video, audio);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(420, 245));
    auto* panel = new vantel::wx::preview::CwxOverlayPreviewPanel(frame, wxID_ANY);
    panel->close(false);
    panel->setBorderWidth(2);
    panel->setFrameDropEnabled(false);
    panel->setAspectRatio(16.0 / 9.0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND, 0);
    frame->SetSizer(sizer);
    frame->Show();
    // The movie size has the panel's aspect ratio: 400 * 9 / 16 = 225.
    panel->loadMovie(video, audio, wxSize(400, 225),
                     halv::filePathToStoredText(app->getFilterFolder().GetFullPath()),
                     halv::filePathToStoredText(app->getAnimationsFolder().GetFullPath()),
                     halv::filePathToStoredText(app->getThemesFolder().GetFullPath()));
    const bool drawn = firstFrame(panel);
    const double ms = msSince(begin);
    frame->Destroy();
    wxTheApp->Yield(true);
    return drawn ? ms : -1;
}

// Gives the smallest time of the rounds, or -1 as soon as one round fails, so a missing frame
// can't hide behind good rounds.
double best(const std::function<double()>& run)
{
    double result = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const double ms = run();
        if (ms < 0)
            return -1;
        result = std::min(result, ms);
    }
    return result;
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0]))
        return 1;
    wxInitAllImageHandlers();
    int status = 0;
    {
        // Declared first in the block, so the folder outlives the objects that may use it. The
        // user folders are redirected before the application is fetched and started.
        testsupport::TempDir home;
        testsupport::usePrivateUserFolders(home.path());
        halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        if (!app->onInit()) {
            std::fprintf(stderr, "the application did not start\n");
            return 1;
        }
        halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
        orvo::wxglue::installGuiThreadGlue();
        const orvo::P<halv::CPluginManager> plugins = app->getPluginManager();
        plugins->loadPlugins();
        orvo::P<halv::CPluginItem> first;
        // Stops at the first animation item whose getUseOnly is 0 or 2. The bare side has to be
        // handed an item, while the dialog side highlights row 0 of its own list.
        for (int i = 0; i < plugins->getAnimationCount() && !first; ++i) {
            const orvo::P<halv::CPluginItem> item = plugins->getAnimation(i);
            if (dynamic_cast<halv::CAnimationItem*>(item.get()) &&
                (item->getUseOnly() == 0 || item->getUseOnly() == 2))
                first = item;
        }
        if (!first) {
            std::fprintf(stderr, "no transition in the catalogue\n");
            return 1;
        }
        // One of each before timing: the skin pictures and the renderer's
        // descriptions are read once.
        openDialog();
        openBare(first);
        const double dialog = best(openDialog);
        const double bare = best([&] { return openBare(first); });
        // Without a frame on both sides there is no ratio, so the result line is left out and the
        // status is 1.
        if (dialog < 0 || bare < 0) {
            std::fprintf(stderr, "no preview frame was drawn\n");
            status = 1;
        } else {
            // For 52 ms against 40 ms this prints "dialog_open 52.00 40.00 1.30". The lower bound
            // on the divisor rules out a division by zero.
            std::printf("dialog_open %.2f %.2f %.2f\n", dialog, bare, dialog / std::max(bare, 1e-6));
        }
        orvo::wxglue::removeGuiThreadGlue();
    }
    // Comes after the block, when the application's references and the temporary folder have been
    // released.
    wxEntryCleanup();
    return status;
}
