/*
 * Runs the message box, file dialog, folder dialog and file drops on a real X display, with input
 * sent through the X server. The blocking dialog calls are driven by play(), whose steps wait for
 * a condition before they act, since windows appear and vanish at their own pace. Screen images
 * are grabbed along the way and must not come out empty. The drag test has no modal call to hook
 * into, so it turns the GTK loop and the window loop by hand until the drop arrives.
 */
#include "X11Tests.h"

#include "winapi/comctl32/listview.h"
#include "winapi/comdlg32.h"
#include "winapi/kernel32/files.h"
#include "winapi/ole32/dragdrop.h"
#include "winapi/shell32.h"

#include "testsupport/GtkDragSource.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace x11test;

namespace {

// Hidden windows of the class are skipped, so the same test serves to wait for a popup to open and
// for it to close again.
HWND visible(const char16_t* className)
{
    for (HWND w :
         winapi::test::findWindows(winapi::test::WindowQuery{className, std::nullopt, std::nullopt, 0}))
        if (IsWindowVisible(w))
            return w;
    return nullptr;
}

// Finds a control by class and, if text is given, by its exact caption, with the "&" of the
// mnemonic included. Empty text takes the first child of that class. Null means no match, and the
// callers here pass the result straight on.
HWND childOf(HWND dialog, const char16_t* className, const std::u16string& text = {})
{
    for (HWND w :
         winapi::test::findWindows(winapi::test::WindowQuery{className, std::nullopt, std::nullopt, 0})) {
        char16_t buffer[256] = {};
        GetWindowTextW(w, buffer, 256);
        if (IsChild(dialog, w) && (text.empty() || text == buffer))
            return w;
    }
    return nullptr;
}

// Gives screen coordinates, which the simulated clicks take.
POINT centreOf(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Steps played from the modal loop's idle, each once its condition holds.
struct Scripted {
    // Asked again on each idle until it returns true; act then runs once.
    std::function<bool()> ready;
    std::function<void()> act;
};

class DialogsX11 : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        char pattern[] = "/tmp/velmora-x11-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"a.txt", "b.txt", "c.png"})
            std::ofstream(folder + "/" + name) << "data";
        std::filesystem::create_directory(folder + "/sub");
        // The windows of the tests are placed by x, y, width and height, so this one covers 80 to
        // 720 across and 60 to 540 down.
        owner = frame(80, 60, 640, 480, GetSysColor(COLOR_WINDOW));
        settle();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it is removed before anything it uses is
        // taken down.
        winapi::test::setIdleHook(nullptr);
        winapi::test::setHangDeadline(std::chrono::milliseconds(0));
        X11Test::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Must be called before the blocking dialog call, which then plays the steps from its own
    // loop. The deadline of 10 seconds covers a condition that never comes true.
    void play(std::vector<Scripted> steps)
    {
        m_steps = std::move(steps);
        m_next = 0;
        winapi::test::setHangDeadline(std::chrono::milliseconds(10000));
        winapi::test::setIdleHook([this] {
            // A step that is not ready is left in place and tried on the next idle, so the steps
            // keep their order.
            if (m_next >= m_steps.size() || !m_steps[m_next].ready())
                return;
            // The window's drawing has to reach the X server before a step grabs the screen or
            // clicks on what it shows.
            present();
            // The index moves on before act() runs, so an idle raised from inside the step cannot
            // start the same step twice.
            m_steps[m_next++].act();
        });
    }
    bool played() const { return m_next == m_steps.size(); }

    void present()
    {
        // Two connections are in play, the backend's and the test's own m_display, and XSync on
        // one says nothing about requests still waiting on the other. Passing False keeps the
        // queued events.
        if (auto b = backend()) {
            b->beforeWait();
            XSync(b->display, False);
        }
        XSync(m_display, False);
    }

    std::string folder;
    HWND owner = nullptr;

private:
    std::vector<Scripted> m_steps;
    std::size_t m_next = 0;
};

} // namespace

TEST_F(DialogsX11, QuestionBoxIsAnsweredByAClickOnNo)
{
    std::string shot;
    play({{[] { return visible(u"#32770") != nullptr; },
           [&] {
               HWND box = visible(u"#32770");
               // The root window is grabbed, so the image shows the box together with the owner
               // behind it.
               shot = testsupport::grabXWindow(DefaultRootWindow(m_display), "messagebox_question.png");
               const POINT no = centreOf(childOf(box, u"BUTTON", u"&No"));
               testsupport::clickAt(no.x, no.y);
           }}});
    const int answer = MessageBoxW(owner, u"The show has unsaved changes.\nSave them before closing?",
                                   u"Velmora", MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(played());
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogsX11, OpenDialogShowsTheFilterListAndTakesADoubleClick)
{
    // An empty first character means that no file name is preset. The buffer also receives the
    // chosen path.
    std::vector<char16_t> buffer(1024, u'\0');
    const std::u16string initial(folder.begin(), folder.end());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Pairs of label and patterns, each ended by a null. The literal's own terminator follows the
    // last one and gives the double null that closes the list.
    ofn.lpstrFilter = u"Text files\0*.txt;*.md\0Pictures\0*.png;*.jpg\0All files\0*\0";
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = initial.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    std::string shot;
    HWND dialog = nullptr;
    // The condition also stores the dialog, which the later steps use through the shared local.
    play({{[&] { return (dialog = visible(u"#32770")) != nullptr; },
           [&] {
               const POINT types = centreOf(childOf(dialog, u"COMBOBOX"));
               testsupport::clickAt(types.x, types.y);
           }},
          {[] { return visible(u"ComboLBox") != nullptr; },
           [&] {
               shot = testsupport::grabXWindow(DefaultRootWindow(m_display), "open_file_dialog.png");
               // Escape goes to the open drop-down list and closes that alone; the file dialog has
               // to stay for the next step.
               testsupport::pressKeysym(XK_Escape);
           }},
          {[] { return visible(u"ComboLBox") == nullptr; },
           [&] {
               HWND list = childOf(dialog, WC_LISTVIEWW);
               // The left field carries the request in and the coordinate out: LVIR_LABEL asks for
               // the rectangle of the label. Item 0 would be the folder "sub", which is listed
               // ahead of the files.
               RECT r{LVIR_LABEL, 0, 0, 0};
               SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)); // "a.txt"
               POINT p{r.left + 10, (r.top + r.bottom) / 2};
               // The list answers in its own client coordinates, while the double click needs
               // screen coordinates.
               ClientToScreen(list, &p);
               testsupport::doubleClickAt(p.x, p.y);
           }}});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(buffer.data()), initial + u"/a.txt");
    EXPECT_TRUE(played());
    EXPECT_FALSE(shot.empty());
}

TEST_F(DialogsX11, FolderDialogShowsItsFolders)
{
    const std::u16string start(folder.begin(), folder.end());
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = u"Choose the folder of the show's pictures";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    // The lambda captures nothing, so that it can convert to the plain callback pointer. The start
    // path travels through lParam instead, and the string behind it has to live until the dialog
    // returns.
    info.lpfn = [](HWND window, UINT message, LPARAM, LPARAM data) {
        if (message == BFFM_INITIALIZED)
            SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
        return 0;
    };
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    std::string shot;
    play({{[] { return visible(u"#32770") != nullptr; },
           [&] {
               HWND dialog = visible(u"#32770");
               // Grabs the dialog's own X window, so nothing around it is in the image.
               shot = testsupport::grabXWindow(xidOf(dialog), "browse_folder_dialog.png");
               const POINT ok = centreOf(childOf(dialog, u"BUTTON", u"OK"));
               testsupport::clickAt(ok.x, ok.y);
           }}});
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(std::u16string(path), start);
    ILFree(chosen);
    EXPECT_FALSE(shot.empty());
}

namespace {

// Takes drops of files: the first path offered.
class PathTarget final : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object lives on the test's stack and is not deleted through
    // Release.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        offersFiles = data->QueryGetData(&format) == S_OK;
        // The contents are readable from the enter on.
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) == S_OK) {
            readableAtEnter = true;
            ReleaseStgMedium(&medium);
        }
        // On entry the effect holds what the source allows. It is saved before the next mask
        // narrows it, or the test could not tell the source's offer from this target's answer.
        offered = *effect;
        ++enters;
        *effect &= offersFiles ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect &= offersFiles ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) == S_OK) {
            char16_t path[MAX_PATH] = {};
            DragQueryFileW(medium.hGlobal, 0, path, MAX_PATH);
            // The path is copied into the string before the medium, and the block that holds the
            // names, is released.
            dropped = path;
            ReleaseStgMedium(&medium);
        }
        *effect &= DROPEFFECT_COPY;
        // Set even when the data could not be read, so the wait ends at once and the test fails on
        // the missing path instead of on the deadline.
        done = true;
        return S_OK;
    }
    bool offersFiles = false;
    bool readableAtEnter = false;
    DWORD offered = 0;
    int enters = 0;
    bool done = false;
    std::u16string dropped;
};

} // namespace

TEST_F(DialogsX11, GtkDragOfAFileReachesTheRegisteredTarget)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    PathTarget target;
    ASSERT_EQ(RegisterDragDrop(owner, &target), S_OK);
    settle();
    testsupport::GtkDragSource source("file://" + folder + "/a.txt", 900, 100);

    // Both loops run until the condition holds; false after 10 s.
    auto spin = [&](const std::function<bool()>& done) {
        // Source and target share one thread and need replies from each other, so both loops are
        // turned in every round. Running just one of them would leave the other side's messages
        // unanswered.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            while (gtk_events_pending())
                gtk_main_iteration_do(FALSE);
            settle();
            if (done())
                return true;
            // Sleeps 2 ms between rounds so the wait does not keep a processor busy.
            g_usleep(2000);
        }
        return false;
    };
    ASSERT_TRUE(source.show(spin));
    auto dragTo = [&](POINT over, const std::function<bool()>& delivered) {
        EXPECT_TRUE(source.dragTo(over.x, over.y, spin, delivered));
    };
    const std::u16string path = std::u16string(folder.begin(), folder.end()) + u"/a.txt";
    // Waiting for done, which Drop() sets, keeps the loops running until the target has really
    // been called.
    dragTo(test::clientPoint(owner, 300, 200), [&] { return target.done; });
    EXPECT_TRUE(target.offersFiles);
    EXPECT_TRUE(target.readableAtEnter);
    EXPECT_EQ(target.offered, DROPEFFECT_COPY); // the source offers copy only
    EXPECT_EQ(target.dropped, path);

    // A window accepting files without a target gets WM_DROPFILES.
    HWND files = frame(1200, 400, 300, 200, GetSysColor(COLOR_WINDOW));
    // This window lies to the right of the owner, which ends at 720, so the registered target
    // cannot catch the second drag.
    DragAcceptFiles(files, TRUE);
    std::u16string dropped;
    handlers()[files] = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message != WM_DROPFILES)
            return false;
        char16_t name[MAX_PATH] = {};
        DragQueryFileW(reinterpret_cast<HDROP>(wParam), 0, name, MAX_PATH);
        // The name must be copied before DragFinish frees the drop handle.
        dropped = name;
        DragFinish(reinterpret_cast<HDROP>(wParam));
        result = 0;
        return true;
    };
    settle();
    dragTo(test::clientPoint(files, 150, 100), [&] { return !dropped.empty(); });
    EXPECT_EQ(dropped, path);
    // The target is a local of this test, so the registration has to end before it goes out of
    // scope.
    RevokeDragDrop(owner);
}
