/*
 * Tests OLE drag and drop inside one process, the older WM_DROPFILES route and the parsing of URI
 * lists. A press in the source window makes its handler call DoDragDrop, which loops inside
 * test::pump() while the idle hook plays the mouse and key moves. FileData supplies the files,
 * Source decides when the drag ends, and Target answers with an effect and logs the calls it gets.
 * The outcome lands in dragResult and dragEffect, which are read once the pump has returned. The
 * three objects count references without deleting themselves, so a count back at 1 shows that
 * nothing was kept.
 */
#include "WindowsTests.h"

#include "dragdrop/DragDrop.h"
#include "winapi/kernel32/memory.h"
#include "winapi/ole32/dragdrop.h"
#include "winapi/shell32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace windowstest;

namespace {

// A data object offering CF_HDROP with the paths.
class FileData final : public IDataObject {
public:
    explicit FileData(std::vector<std::u16string> paths) : m_paths(std::move(paths)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = this;
            // A pointer handed out by QueryInterface carries a reference, which the receiver gives
            // back with Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // Builds a new global block on each call: a DROPFILES header followed by the names in UTF-16.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        std::u16string names;
        // Each path ends with a null and one more null closes the list. The fixture's two paths of
        // 15 characters make 16 + 16 + 1 = 33 units, so 66 bytes after the header.
        for (const auto& p : m_paths)
            names += p + u'\0';
        names.push_back(u'\0');
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * 2);
        auto* bytes = static_cast<BYTE*>(GlobalLock(block));
        // The first field is the offset of the names, which start right behind the header. The
        // final TRUE marks them as wide characters; with FALSE they would be read as single bytes.
        DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
        std::memcpy(bytes, &header, sizeof header);
        std::memcpy(bytes + sizeof header, names.data(), names.size() * 2);
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object named, the block belongs to the receiver, and ReleaseStgMedium
        // frees it.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        // tymed is a set of bits, so a caller that accepts several media still matches as long as
        // global memory is among them. A null format is turned down like an unknown one.
        return (format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL)) ? S_OK
                                                                                           : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    ULONG references = 1;

private:
    std::vector<std::u16string> m_paths;
};

// The default answers: Escape cancels, the left button's release drops.
class Source final : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        ++questions;
        // Escape is looked at before the button, so it cancels even when the button is already up.
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        // Keeps the effects in order, so a test can compare the last one shown with the final
        // result.
        feedback.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    ULONG references = 1;
    int questions = 0;
    std::vector<DWORD> feedback;
};

// Answers link with Ctrl+Shift, else copy; records what it was told.
class Target final : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        // Throws before the call is logged, so a failed enter leaves no trace in calls.
        if (throwOnEnter)
            throw std::runtime_error("target failed");
        calls.push_back("enter");
        // Held without a reference because it is just compared with the fixture's data object and
        // not called through.
        entered = data;
        return answer(keys, point, effect);
    }
    HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override
    {
        calls.push_back("over");
        overKeys = keys;
        return answer(keys, point, effect);
    }
    HRESULT DragLeave() override
    {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD keys, POINTL point, DWORD* effect) override
    {
        calls.push_back("drop");
        return answer(keys, point, effect);
    }

    ULONG references = 1;
    bool throwOnEnter = false;
    std::vector<std::string> calls;
    IDataObject* entered = nullptr;
    DWORD overKeys = 0;
    POINTL last{};

private:
    // Shared by enter, over and drop, so the answer follows the keys held at that very moment. The
    // mask can only take effects away: with copy, move and link allowed (1 | 2 | 4 = 7),
    // Ctrl+Shift leaves 7 & 4 = 4, link, and other keys leave 7 & 1 = 1, copy. If the source does
    // not allow the wanted effect, the result is 0, none.
    HRESULT answer(DWORD keys, POINTL point, DWORD* effect)
    {
        last = point;
        const DWORD both = MK_CONTROL | MK_SHIFT;
        *effect &= ((keys & both) == both) ? DROPEFFECT_LINK : DROPEFFECT_COPY;
        return S_OK;
    }
};

class DragDropTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // Source and target are children placed side by side with a gap, so the pointer can be
        // over one, over the other or over the bare frame.
        frame = topLevel(RECT{50, 50, 650, 450});
        source = child(frame, RECT{10, 10, 110, 110});
        target = child(frame, RECT{200, 10, 400, 210});
        handlers()[source] = [this](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
            if (message != WM_LBUTTONDOWN)
                return false;
            // The drag runs nested inside this handler, so the button press is not finished until
            // the drag has ended.
            dragResult = DoDragDrop(&data, &dropSource, okEffects, &dragEffect);
            result = 0;
            return true;
        };
        test::pump();
    }
    void TearDown() override
    {
        test::setIdleHook(nullptr);
        WindowsTest::TearDown();
    }

    // Presses in the source window, then plays `moves` from the loop's idle.
    void dragWith(std::function<void()> moves)
    {
        // The idle hook fires many times during a drag. The flag is set before the moves run, so
        // they play once even if they cause another idle.
        bool played = false;
        test::setIdleHook([&] {
            if (!played) {
                played = true;
                moves();
            }
        });
        test::press(test::clientPoint(source, 50, 50));
        // Dispatches the press and with it the whole drag, so the results are ready when this
        // returns.
        test::pump();
        // The hook refers to locals of this function and has to be gone before they are.
        test::setIdleHook(nullptr);
    }

    HWND frame = nullptr;
    HWND source = nullptr;
    HWND target = nullptr;
    FileData data{{u"/tmp/show/a.png", u"/tmp/show/b.png"}};
    Source dropSource;
    Target dropTarget;
    DWORD okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    // E_FAIL and 99 are answers that no drag here gives, so a drag that never started cannot pass
    // for a result.
    HRESULT dragResult = E_FAIL;
    DWORD dragEffect = 99;
};

} // namespace

TEST_F(DragDropTest, CtrlShiftDragOverATargetLinksOnRelease)
{
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    const POINT over = test::clientPoint(target, 100, 100);
    dragWith([&] {
        // The keys go down before the first move, so the target sees them from the enter on.
        test::keyDown(VK_CONTROL);
        test::keyDown(VK_SHIFT);
        test::moveTo(test::clientPoint(target, 90, 90));
        // The first move brings the enter; a second one inside the same window is needed for an
        // over.
        test::moveTo(over);
        // The button goes up while both keys are still held. Releasing Ctrl or Shift first would
        // turn the drop's answer into a copy.
        test::release(over);
        test::keyUp(VK_SHIFT);
        test::keyUp(VK_CONTROL);
    });
    EXPECT_EQ(dragResult, DRAGDROP_S_DROP);
    EXPECT_EQ(dragEffect, DROPEFFECT_LINK);
    ASSERT_GE(dropTarget.calls.size(), 3u);
    EXPECT_EQ(dropTarget.calls.front(), "enter");
    EXPECT_EQ(dropTarget.calls.back(), "drop");
    EXPECT_EQ(dropTarget.entered, &data);
    // The last over came before the release, so the left button is still among the keys.
    EXPECT_EQ(dropTarget.overKeys, MK_CONTROL | MK_SHIFT | MK_LBUTTON);
    EXPECT_EQ(dropTarget.last.x, over.x);
    EXPECT_EQ(dropTarget.last.y, over.y);
    EXPECT_EQ(dropSource.feedback.back(), DROPEFFECT_LINK);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(data.references, 1u);
    RevokeDragDrop(target);
}

TEST_F(DragDropTest, EscapeLeavesAndCancels)
{
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    dragWith([&] {
        test::moveTo(test::clientPoint(target, 50, 50));
        test::moveTo(test::clientPoint(target, 60, 60));
        test::key(VK_ESCAPE);
    });
    EXPECT_EQ(dragResult, DRAGDROP_S_CANCEL);
    EXPECT_EQ(dragEffect, DROPEFFECT_NONE);
    // The first move enters, the second is the over, and Escape brings a leave in place of a drop.
    EXPECT_EQ(dropTarget.calls, (std::vector<std::string>{"enter", "over", "leave"}));
    // Cancelling adds no feedback of its own, so the last entry is still the copy from the over.
    EXPECT_EQ(dropSource.feedback.back(), DROPEFFECT_COPY);
    RevokeDragDrop(target);
}

TEST_F(DragDropTest, LeavingATargetTellsIt)
{
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    dragWith([&] {
        test::moveTo(test::clientPoint(target, 50, 50));
        test::moveTo(test::clientPoint(frame, 500, 350));
        test::release(test::clientPoint(frame, 500, 350));
    });
    // The source answers drop as soon as the button is up, whether or not a target is below. That
    // nothing was taken shows in the effect, which is none.
    EXPECT_EQ(dragResult, DRAGDROP_S_DROP);
    EXPECT_EQ(dragEffect, DROPEFFECT_NONE);
    EXPECT_EQ(dropTarget.calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(dropSource.feedback.back(), DROPEFFECT_NONE);
    RevokeDragDrop(target);
}

TEST_F(DragDropTest, ParentTargetReceivesDragsOverItsChild)
{
    // The child has no registration, so the search has to climb from the window under the pointer
    // to the nearest parent that has one.
    HWND inner = child(target, RECT{20, 20, 120, 120});
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    dragWith([&] {
        test::moveTo(test::clientPoint(inner, 50, 50));
        test::release(test::clientPoint(inner, 50, 50));
    });
    EXPECT_EQ(dragResult, DRAGDROP_S_DROP);
    EXPECT_EQ(dragEffect, DROPEFFECT_COPY);
    EXPECT_EQ(dropTarget.calls, (std::vector<std::string>{"enter", "drop"}));
    RevokeDragDrop(target);
}

TEST_F(DragDropTest, AThrowingTargetEndsTheLoopCleanly)
{
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    dropTarget.throwOnEnter = true;
    bool played = false;
    // The hook is set by hand here: an exception out of the pump would leave dragWith() before it
    // clears its hook, which would then refer to dead locals.
    test::setIdleHook([&] {
        if (!played) {
            played = true;
            test::moveTo(test::clientPoint(target, 50, 50));
        }
    });
    test::press(test::clientPoint(source, 50, 50));
    // The exception starts in the target's DragEnter and must pass through DoDragDrop and the
    // source's handler to come out here.
    EXPECT_THROW(test::pump(), std::runtime_error);
    test::setIdleHook(nullptr);
    // The button is still down after the broken drag, so it is released and the message pumped
    // before the state is checked.
    test::release(test::clientPoint(source, 50, 50));
    test::pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(data.references, 1u);
    EXPECT_EQ(dropSource.references, 1u);
    // The helper window of the drag loop must be destroyed on the exception path too.
    EXPECT_TRUE(
        test::findWindows(test::WindowQuery{u"velmora.DragTracker", std::nullopt, std::nullopt, 0}).empty());
    RevokeDragDrop(target);
}

TEST_F(DragDropTest, RegistrationsAreCountedAndChecked)
{
    EXPECT_EQ(RegisterDragDrop(target, nullptr), E_INVALIDARG);
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    // One reference belongs to the test and one to the registration.
    EXPECT_EQ(dropTarget.references, 2u);
    EXPECT_EQ(RegisterDragDrop(target, &dropTarget), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RevokeDragDrop(target), S_OK);
    // Back to 1 after a single revoke, so the refused second registration kept no reference.
    EXPECT_EQ(dropTarget.references, 1u);
    EXPECT_EQ(RevokeDragDrop(target), DRAGDROP_E_NOTREGISTERED);

    HWND doomed = child(frame, RECT{450, 10, 550, 110});
    ASSERT_EQ(RegisterDragDrop(doomed, &dropTarget), S_OK);
    DestroyWindow(doomed);
    // Destroying the window ends its registration and gives the reference back without a call to
    // RevokeDragDrop.
    EXPECT_EQ(dropTarget.references, 1u);
    EXPECT_EQ(RegisterDragDrop(doomed, &dropTarget), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(DoDragDrop(nullptr, &dropSource, DROPEFFECT_COPY, &dragEffect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, &dropSource, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
    test::failCall("RegisterDragDrop", ERROR_OUTOFMEMORY);
    // The target has no registration at this point, so the error comes from the failure requested
    // just above.
    EXPECT_EQ(RegisterDragDrop(target, &dropTarget), HRESULT_FROM_WIN32(ERROR_OUTOFMEMORY));
}

TEST_F(DragDropTest, TheCallLogNamesTheWindowsOfRegistrations)
{
    test::CallLog log({"RegisterDragDrop", "RevokeDragDrop"});
    // The log stores handles as integers, so the window is converted once to the same type for the
    // comparison.
    const auto handle = static_cast<long long>(reinterpret_cast<std::uintptr_t>(target));
    ASSERT_EQ(RegisterDragDrop(target, &dropTarget), S_OK);
    EXPECT_EQ(RevokeDragDrop(target), S_OK);
    // This call fails, yet it must be logged like the others, which makes three entries.
    EXPECT_EQ(RevokeDragDrop(target), DRAGDROP_E_NOTREGISTERED);
    std::vector<std::string> calls;
    for (const auto& call : log.take()) {
        EXPECT_EQ(call.argument, handle);
        calls.push_back(call.function);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterDragDrop", "RevokeDragDrop", "RevokeDragDrop"}));
}

TEST_F(DragDropTest, FilesWindowWithoutTargetGetsDropFiles)
{
    DragAcceptFiles(target, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    std::vector<std::u16string> names;
    std::vector<UINT> lengths;
    UINT count = 0;
    POINT at{};
    BOOL inside = FALSE;
    // Filled with a letter and not with zeros, so the terminator written by the cut-off copy can
    // be seen.
    char16_t small[3] = {u'x', u'x', u'x'};
    UINT copied = 0;
    handlers()[target] = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
        if (message != WM_DROPFILES)
            return false;
        auto drop = reinterpret_cast<HDROP>(wParam);
        // 0xFFFFFFFF in place of an index asks for the number of files.
        count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // Without a buffer the call gives the length alone, not counting the null: 15 for
            // "/tmp/show/a.png".
            lengths.push_back(DragQueryFileW(drop, i, nullptr, 0));
            char16_t name[260] = {};
            DragQueryFileW(drop, i, name, 260);
            names.emplace_back(name);
        }
        // Room for 3 units holds 2 characters and the null, so "/t" is stored and 2 is returned.
        copied = DragQueryFileW(drop, 0, small, 3);
        inside = DragQueryPoint(drop, &at);
        // Frees the handle, so the names and the point have to be read before it.
        DragFinish(drop);
        result = 0;
        return true;
    };
    dragWith([&] {
        test::moveTo(test::clientPoint(target, 30, 40));
        test::release(test::clientPoint(target, 30, 40));
    });
    // Lets a WM_DROPFILES that is still queued when the drag ends reach the handler before the
    // checks.
    test::pump();
    EXPECT_EQ(dragResult, DRAGDROP_S_DROP);
    EXPECT_EQ(dragEffect, DROPEFFECT_COPY);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"/tmp/show/a.png", u"/tmp/show/b.png"}));
    EXPECT_EQ(lengths, (std::vector<UINT>{15, 15}));
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(std::u16string(small, 3), std::u16string(u"/t\0", 3));
    EXPECT_TRUE(inside);
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);

    // The same through the harness, onto a child of the accepting window.
    HWND inner = child(target, RECT{50, 50, 100, 100});
    // The handler appends to both lists, so the first drop's entries have to go.
    names.clear();
    lengths.clear();
    ASSERT_TRUE(test::dropFiles(inner, POINT{5, 6}, {u"/home/me/song.ogg"}));
    test::pump();
    EXPECT_EQ(names, (std::vector<std::u16string>{u"/home/me/song.ogg"}));
    // The point is given in the accepting window's client area, not the child's: the child sits at
    // 50,50, so 5,6 becomes 55,56.
    EXPECT_EQ(at.x, 55);
    EXPECT_EQ(at.y, 56);
    DragAcceptFiles(target, FALSE);
    // With the accept flag off there is neither a target nor a files window to take the drop.
    EXPECT_FALSE(test::dropFiles(inner, POINT{5, 6}, {u"/x"}));
}

TEST_F(DragDropTest, BadDropHandlesAnswerNothing)
{
    EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
    // Four bytes are too few for a DROPFILES header, so the block must be turned down before any
    // field is read from it.
    HGLOBAL junk = GlobalAlloc(GHND, 4);
    EXPECT_EQ(DragQueryFileW(junk, 0xFFFFFFFF, nullptr, 0), 0u);
    POINT p{};
    EXPECT_FALSE(DragQueryPoint(junk, &p));
    // The queries do not take the block over, so the test still has to free it.
    GlobalFree(junk);
}

TEST(XdndUriList, FileUrisBecomePathsOthersAreLeftOut)
{
    // Covers the rules one per entry: comments are skipped, an empty host or localhost is local,
    // another host or scheme is dropped, and so is a path with an encoded null. The last entry has
    // no line ending and must still count.
    const std::string list = "# a comment\r\n"
                             "file:///home/me/My%20Show/a.png\r\n"
                             "file://localhost/tmp/b.png\r\n"
                             "file://elsewhere/tmp/c.png\r\n"
                             "http://example.org/d.png\r\n"
                             "file:///tmp/bad%00name\r\n"
                             "file:///tmp/%C3%A9t%C3%A9.ogg";
    // Escapes are decoded to bytes first and then read as UTF-8: %20 becomes a space, and the pair
    // %C3%A9 becomes the single character U+00E9.
    EXPECT_EQ(
        detail::pathsOfUriList(list),
        (std::vector<std::u16string>{u"/home/me/My Show/a.png", u"/tmp/b.png", u"/tmp/\u00e9t\u00e9.ogg"}));
}
