// The slideshow tools in one run, each against a peer timed beside it:
// (a) a drag of the Ken Burns dialog's End rectangle in 60 pointer steps,
// each a full repaint of its editor (document, labels, shading, arrow,
// handles, screen buttons), against 60 repaints of the same document in a
// plain CView of the same size without painter or controls; (b) collecting
// 20,000 files in 200 folders through CFileCollector (its search dialog
// included) against a plain std::filesystem walk with the same extension
// test and natural sort. Prints both times and their ratio (aim: 1.5 or
// less each). Needs a display.
//
//   slideshow_tools_bench

#include "BenchToolkit.h"
#include "PictureFixtures.h"

#include "graphics/components/Editor.h"
#include "graphics/components/GraphicHandles.h"
#include "halv/FileCollector.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsDialog.h"
#include "halv/SkinManager.h"
#include "orvo/IString.h"
#include "orvo/StringComparers.h"
#include "testsupport/TempDir.h"
#include "wxutil/WxString.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSteps = 60;

double msSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

wxPoint g_pointer;
wxPoint pointer()
{
    return g_pointer;
}

void settle()
{
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
}

// (a), inside the dialog's modal run.
void benchDrag(halv::CKenBurnsDialog* dialog)
{
    using namespace graphics::components;
    CEditor* editor = dialog->getEditor();
    settle();
    const orvo::P<halv::CKenBurnsDialog::CKenBurnsElement> end = dialog->getEndResult()->getElement();
    editor->clearSelection(false);
    editor->select(end.get());
    editor->rebuildHandles();
    settle();

    // The peer: the same document in a plain view of the same size.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxPoint(0, 0), editor->GetSize() + wxSize(20, 20));
    auto* view = new CView(frame, wxID_ANY, wxPoint(0, 0), editor->GetSize());
    view->setDocument(editor->getDocument().get());
    frame->Show();
    settle();
    const auto peerBegin = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        view->Refresh();
        view->Update();
    }
    const double peer = msSince(peerBegin);

    const graphics::CDoubleRect box = end->getBoundingRect();
    const graphics::CDoublePoint corner =
        editor->documentToScreen(graphics::CDoublePoint(box.x + box.width, box.y + box.height));
    const wxPoint start(int(corner.x), int(corner.y));
    setMousePositionSource(pointer);
    g_pointer = editor->ClientToScreen(start);
    const orvo::P<CDragInfos> infos = editor->createSelectionDragInfos();
    const orvo::P<CDragController> controller = editor->getMoveResizeHandle(2)->createDragController(
        infos.get(), start.x, start.y, editor->getTransform());
    editor->beginDrag(controller.get(), start.x, start.y);
    editor->getDragTimer()->Stop();
    const auto dragBegin = Clock::now();
    for (int i = 1; i <= kSteps; ++i) {
        g_pointer = editor->ClientToScreen(start - wxPoint(2 * i, i));
        // Repaints the editor itself, as a pointer move does.
        editor->feedDrag();
    }
    const double drag = msSince(dragBegin);
    editor->endDrag(true);
    std::printf("kenburns drag: %d steps %.1f ms, plain view %.1f ms, ratio %.2f (aim 1.5 or less)\n", kSteps,
                drag, peer, drag / peer);
    frame->Destroy();
}

// (b)
void benchCollector()
{
    testsupport::TempDir dir;
    for (int folder = 0; folder < 200; ++folder) {
        const std::filesystem::path path = dir.path() / ("folder" + std::to_string(folder));
        std::filesystem::create_directories(path);
        for (int file = 0; file < 100; ++file)
            std::ofstream(path / ("img" + std::to_string(file) + (file % 10 == 9 ? ".txt" : ".jpg")));
    }
    wxArrayString extensions;
    extensions.Add(".jpg");
    extensions.Add(".png");
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(dir.path().string()));

    const auto collectorBegin = Clock::now();
    wxArrayString collected;
    {
        halv::CFileCollector collector(nullptr, true);
        collector.collect(paths, extensions, collected);
    }
    const double viaCollector = msSince(collectorBegin);

    const auto plainBegin = Clock::now();
    std::vector<std::pair<orvo::String, wxString>> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file())
            continue;
        const wxString name = wxString::FromUTF8(entry.path().string());
        const wxString lower = name.Lower();
        if (lower.EndsWith(".jpg") || lower.EndsWith(".png"))
            found.emplace_back(wxutil::fromWxString(name), name);
    }
    const orvo::P<orvo::CNumericBasedStringComparer> comparer =
        orvo::createObject<orvo::CNumericBasedStringComparer>(true);
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        return comparer->compare(orvo::P<orvo::IString>(a.first.get()),
                                 orvo::P<orvo::IString>(b.first.get())) < 0;
    });
    const double plain = msSince(plainBegin);
    std::printf(
        "file collector: %zu files %.1f ms, plain walk %zu files %.1f ms, ratio %.2f (aim 1.5 or less)\n",
        collected.size(), viaCollector, found.size(), plain, viaCollector / plain);
}

} // namespace

int main(int, char** argv)
{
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

        const std::string picture = home.file("picture.jpg");
        fixtures::writeJpeg(picture, 1600, 1200, [](int x, int y) {
            return fixtures::Bgra{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255};
        });
        auto* dialog = new halv::CKenBurnsDialog(nullptr);
        const orvo::P<halv::CKenBurnsParams> params = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
        params->setStart(0, 0, 0);
        params->setEnd(0.1, 0.05, 0.2);
        wxTheApp->CallAfter([dialog] {
            benchDrag(dialog);
            dialog->EndModal(wxID_CANCEL);
        });
        dialog->initFromPicture(wxFileName(wxString::FromUTF8(picture)), 5, 0, 16.0 / 9.0, params);
        dialog->Destroy();
        settle();

        benchCollector();
    }
    wxEntryCleanup();
    return 0;
}
