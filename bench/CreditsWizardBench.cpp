// The credits wizard, each part timed against a peer in the same run:
// (a) 100 scroll steps of the scrolling page's editor over transparent
// credits (the show's frame behind, the bands and the screen frame), each a
// full repaint, against 100 repaints of the same document in a plain editor
// of the same size without the two painters (aim: 1.5 or less);
// (b) opening the wizard (both module lists with the previews of the
// shipped modules) against graphics::renderToBitmap of the same module
// documents at the same sizes, 512 x 512 / aspect each (aim: 1.3 or less);
// the first of the five openings and the time until the first page, whose
// previews wait for their pages, are printed beside; each wizard is
// destroyed, untimed, before the next opening. Repaints go to offscreen
// bitmaps, as the view's own snapshot does. Needs a display.
//
//   credits_wizard_bench [scroll|open]   (one part alone, for profiling)

#include "BenchToolkit.h"
#include "BestOfFive.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/components/Editor.h"
#include "halv/CreditsWizard.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "testsupport/TempDir.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kSteps = 100;
const wxSize kEditorSize(800, 500);

// The show's frame: a picture of the output's shape.
class CShow : public halv::ICreditsWizardImagePreviewListener {
public:
    double getShowLength() override { return 60; }
    std::unique_ptr<wxBitmap> renderPreviewImage(double) override
    {
        wxImage picture(640, 360);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                picture.SetRGB(x, y, std::uint8_t(x), std::uint8_t(y), 90);
        return std::make_unique<wxBitmap>(picture);
    }
};

// Scrolls the editor by one unit a step from the top, repainting each time.
double scrollSeconds(graphics::components::CEditor* editor)
{
    const graphics::CDoubleRect start = editor->getDocumentBounds(false);
    return bench::bestSeconds([&] {
        for (int i = 0; i < kSteps; ++i) {
            graphics::CDoubleRect view = start;
            view.y += i;
            editor->setVisibleDocumentRect(view);
            editor->renderToBitmap(nullptr);
        }
        editor->setVisibleDocumentRect(start);
    });
}

void scrollRatio(CShow& show)
{
    auto* wizard = new halv::CCreditsWizard(nullptr, &show);
    halv::CCreditsWizard::CEditScrollingPage* page = wizard->getScrollingPage();
    const orvo::P<halv::CCreditsWizardResult> credits = halv::CCreditsWizardResult::create();
    credits->setDuration(30);
    credits->setPosition(halv::CCreditsWizardResult::kEnd);
    page->loadFromResult(credits.get());
    // A few screens of every shipped module.
    for (int round = 0; round < 3; ++round)
        for (std::int32_t m = 0; m < page->getModulesList()->getModuleCount(); ++m)
            page->insertTemplate(m, false);
    graphics::components::CEditor* editor = page->getEditor();
    editor->SetSize(kEditorSize);
    wxTimer timer;
    wxTimerEvent rested(timer);
    page->onPreviewTimer(rested);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "peer");
    auto* plain = new graphics::components::CEditor(frame, wxID_ANY, wxDefaultPosition, kEditorSize, 0);
    plain->setUnitMode(editor->getUnitMode());
    plain->setDocument(editor->getDocument().get());
    plain->setVisibleDocumentRect(editor->getDocumentBounds(false));

    const double ours = scrollSeconds(editor);
    const double peer = scrollSeconds(plain);
    bench::report("scrolling page, 100 steps, against a plain editor", ours, peer, 1.5);
    frame->Destroy();
    wizard->Destroy();
}

// The best and the first of five openings: the wizard made and, with
// `previews`, both lists' previews drawn. Each wizard is gone before the next
// opening, as the frame's wizard is (destroyed at the next idle time); its
// destruction is not timed.
struct COpenings {
    double best = 1e9;
    double first = 0;
};

COpenings openSeconds(CShow& show, bool previews)
{
    COpenings times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto* wizard = new halv::CCreditsWizard(nullptr, &show);
        if (previews) {
            wizard->getScrollingPage()->getModulesList()->drawPreviews();
            wizard->getFadingPage()->getModulesList()->drawPreviews();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.first = i == 0 ? seconds : times.first;
        times.best = std::min(times.best, seconds);
        wizard->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    return times;
}

void openRatio(CShow& show)
{
    // The previews wait for their pages; both lists are drawn here, as the
    // measure asks.
    const COpenings ours = openSeconds(show, true);
    const double firstPage = openSeconds(show, false).best;
    // The module documents, rendered as the previews render them.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "modules");
    auto* scrolling = new halv::CCreditsWizardEditModulesList(frame, 6490, 0);
    auto* fading = new halv::CCreditsWizardEditModulesList(frame, 6491, 1);
    const double aspect = halv::getApp()->getAspectRatioValue();
    const double peer = bench::bestSeconds([&] {
        for (halv::CCreditsWizardEditModulesList* list : {scrolling, fading})
            for (std::int32_t m = 0; m < list->getModuleCount(); ++m)
                graphics::renderToBitmap(
                    512, int(512 / aspect), graphics::CDoubleRect(0, 0, 100, 100 / aspect),
                    list->getModuleDocument(m).get(), nullptr, true, graphics::CDoublePoint(0, 0),
                    graphics::CPaintContext::kUnitModeCredits);
    });
    bench::report("opening the wizard against its module renders", ours.best, peer, 1.3);
    std::printf("  (the first of the five openings: %.3f ms)\n", ours.first * 1e3);
    std::printf("  (the wizard on its first page, previews still to draw: %.3f ms)\n", firstPage * 1e3);
    frame->Destroy();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string part = argc > 1 ? argv[1] : "";
    if (!startBenchToolkit(argv[0]))
        return 1;
    wxInitAllImageHandlers();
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
        CShow show;
        if (part != "open")
            scrollRatio(show);
        if (part != "scroll")
            openRatio(show);
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
    }
    wxEntryCleanup();
    return 0;
}
