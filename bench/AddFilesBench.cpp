// Adding 500 pictures to the main frame through insertFiles (file-add
// worker, hand-off to the GUI thread, status frame, retime) against a plain
// GUI-thread loop of addPicture and one relayout over the same files, in one
// run. The order dialog is answered at once. Prints the best time of each
// side and their ratio (aim: 1.5 or less), and beside them the steps that
// insertFiles takes once whatever the number of files (the order dialog,
// the status frame, the preview frame at the new position), timed alone in
// the same run, with the ratio of what remains. Needs a display.
//
//   add_files_bench [--count N] [--rounds R]

#include "BenchToolkit.h"
#include "PictureFixtures.h"

#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/PluginItem.h"
#include "halv/SelectFileOrderDialog.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/VantelStatusFrame.h"
#include "testsupport/TempDir.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The order dialog keeps its order, message boxes answer No.
class Answers : public wxModalDialogHook {
public:
    Answers() { Register(); }
    ~Answers() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<halv::CSelectFileOrderDialog*>(dialog)) {
            return wxID_OK;
        }
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            return wxID_NO;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
}

void empty(halv::CBrindeckFrame* frame)
{
    halv::CSlideshowTrackListBox* list = frame->getTrackList();
    list->getResolver()->cancelAll();
    list->removeAllItems();
    settle();
}

double viaInsertFiles(halv::CBrindeckFrame* frame, const wxArrayString& files, const wxArrayString& pictures,
                      const wxArrayString& videos)
{
    const auto start = Clock::now();
    frame->insertFiles(files, pictures, videos, 5, -1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (frame->getTrackList()->getPictureCount() != int(files.size())) {
        std::fprintf(stderr, "insertFiles added %d of %zu\n", frame->getTrackList()->getPictureCount(),
                     files.size());
        std::exit(1);
    }
    return seconds;
}

double viaPlainLoop(halv::CBrindeckFrame* frame, const wxArrayString& files)
{
    halv::CSlideshowTrackListBox* list = frame->getTrackList();
    const auto start = Clock::now();
    for (const wxString& file : files) {
        list->addPicture(wxFileName(file), 5, -1);
    }
    list->relayout(frame->getSlideDuration()->getTransition().get(), frame->computePictureDuration(),
                   frame->computeTransitionDuration(), false, false);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The steps of insertFiles that do not grow with the number of files.
struct FixedSteps {
    double orderDialog = 1e30;
    double statusFrame = 1e30;
    double previewFrame = 1e30;

    double total() const { return orderDialog + statusFrame + previewFrame; }
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// With the list full, as insertFiles meets them at its end.
void timeFixedSteps(halv::CBrindeckFrame* frame, const wxArrayString& files, FixedSteps& best)
{
    auto start = Clock::now();
    auto* dialog = new halv::CSelectFileOrderDialog(frame);
    wxArrayString ordered = files;
    dialog->run(ordered);
    dialog->Destroy();
    best.orderDialog = std::min(best.orderDialog, secondsSince(start));

    start = Clock::now();
    auto* status = new halv::CVantelStatusFrame(frame);
    status->Show();
    status->Destroy();
    best.statusFrame = std::min(best.statusFrame, secondsSince(start));

    start = Clock::now();
    frame->showTime(0, true);
    best.previewFrame = std::min(best.previewFrame, secondsSince(start));
    settle();
}

} // namespace

int main(int argc, char** argv)
{
    int count = 500;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0) {
            count = std::max(2, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    wxInitAllImageHandlers();
    int result = 0;
    {
        testsupport::TempDir home;
        testsupport::usePrivateUserFolders(home.path());
        halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        if (!app->onInit()) {
            std::fprintf(stderr, "the application did not start\n");
            return 1;
        }
        halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
        halv::registerHalvernWindowClasses();

        testsupport::TempDir dir;
        wxArrayString files;
        for (int i = 0; i < count; ++i) {
            const std::string path = dir.file("picture" + std::to_string(i) + ".jpg");
            fixtures::writeJpeg(path, 64, 48, [i](int x, int y) {
                return fixtures::Bgra{std::uint8_t(i), std::uint8_t(x * 3), std::uint8_t(y * 5), 255};
            });
            files.Add(wxString::FromUTF8(path));
        }

        Answers answers;
        auto* frame = new halv::CBrindeckFrame(nullptr);
        frame->SetMinSize(wxSize(1000, 720));
        frame->initMenuBar();
        frame->Show();
        settle();
        wxArrayString pictures;
        wxArrayString videos;
        frame->getAddExtensions(pictures, videos);

        double bestInsert = 1e30;
        double bestPlain = 1e30;
        FixedSteps fixed;
        for (int r = 0; r < rounds; ++r) {
            bestInsert = std::min(bestInsert, viaInsertFiles(frame, files, pictures, videos));
            settle();
            timeFixedSteps(frame, files, fixed);
            empty(frame);
            bestPlain = std::min(bestPlain, viaPlainLoop(frame, files));
            empty(frame);
        }
        std::printf("pictures:                   %d (best of %d rounds)\n", count, rounds);
        std::printf("insertFiles (worker):       %.1f ms\n", bestInsert * 1000);
        std::printf("addPicture loop + relayout: %.1f ms\n", bestPlain * 1000);
        std::printf("ratio insertFiles/loop:     %.2f (aim 1.5 or less)\n", bestInsert / bestPlain);
        std::printf("fixed steps, alone:         %.1f ms (order dialog %.1f, status frame %.1f, preview "
                    "frame %.1f)\n",
                    fixed.total() * 1000, fixed.orderDialog * 1000, fixed.statusFrame * 1000,
                    fixed.previewFrame * 1000);
        std::printf("ratio without them/loop:    %.2f\n",
                    std::max(0.0, bestInsert - fixed.total()) / bestPlain);
        frame->Destroy();
        settle();
    }
    wxEntryCleanup();
    return result;
}
