// DoDragDrop: the modal loop with the capture, the source's questions and the
// target calls.

#include "dragdrop/DragDrop.h"

#include "user32/Icons.h"
#include "user32/MessageQueue.h"
#include "winapi/user32.h"

namespace winapi {

using namespace detail;

namespace {

constexpr const char16_t* kTrackerClass = u"velmora.DragTracker";

// Collects the buttons and modifiers that are down; GetKeyState is negative for a pressed key. The
// left button with Ctrl gives MK_LBUTTON | MK_CONTROL, which is 1 | 8 = 9.
DWORD keyState()
{
    DWORD keys = 0;
    const std::pair<int, DWORD> table[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON},
                                           {VK_MBUTTON, MK_MBUTTON}, {VK_SHIFT, MK_SHIFT},
                                           {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
    for (const auto& [key, flag] : table)
        if (GetKeyState(key) < 0)
            keys |= flag;
    return keys;
}

// The window is never shown and has no size; it exists to hold the mouse capture during a drag.
HWND makeTracker()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kTrackerClass;
    RegisterClassW(&wc); // a second registration fails harmlessly
    return CreateWindowExW(WS_EX_TOOLWINDOW, kTrackerClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
}

// When several effects are set, move wins over copy and copy over link; with none of them the "no"
// cursor is shown.
HCURSOR cursorOf(DWORD effect)
{
    if (effect & DROPEFFECT_MOVE)
        return dragCursor(DROPEFFECT_MOVE);
    if (effect & DROPEFFECT_COPY)
        return dragCursor(DROPEFFECT_COPY);
    if (effect & DROPEFFECT_LINK)
        return dragCursor(DROPEFFECT_LINK);
    return LoadCursorW(nullptr, IDC_NO);
}

// State of one drag. `run` takes input, `step` asks the source whether to go on, `track` keeps the
// target under the pointer informed, and `drop` finishes. The data and source pointers are
// borrowed; DoDragDrop holds the references.
class DragLoop {
public:
    DragLoop(IDataObject* data, IDropSource* source, DWORD okEffects)
        : m_data(data), m_source(source), m_ok(okEffects)
    {
    }
    // Ends whatever is still open after a cancel or an exception: the target gets its DragLeave,
    // and the capture is released only if the tracker still has it.
    ~DragLoop()
    {
        if (m_site.target && m_entered)
            m_site.target->DragLeave();
        if (IsWindow(m_tracker)) {
            if (GetCapture() == m_tracker)
                ReleaseCapture();
            DestroyWindow(m_tracker);
        }
    }
    DragLoop(const DragLoop&) = delete;
    DragLoop& operator=(const DragLoop&) = delete;

    HRESULT run(DWORD* effect);

private:
    // One input change; false when the drag ended.
    bool step(bool escape);
    void track(POINTL point, DWORD keys);
    HRESULT drop(DWORD* effect);

    IDataObject* m_data;
    IDropSource* m_source;
    DWORD m_ok;
    HWND m_tracker = nullptr;
    POINT m_point{};
    DropSite m_site;
    // True from the DragEnter call until the matching DragLeave or Drop, so that a target gets
    // exactly one of the two.
    bool m_entered = false;
    // The last answer of the site, already limited to `m_ok`; `drop` relies on it.
    DWORD m_effect = DROPEFFECT_NONE;
    HRESULT m_end = S_OK;
};

void DragLoop::track(POINTL point, DWORD keys)
{
    DropSite site = dropSiteAt(m_point);
    // A changed site means leaving the old target before entering the new one. Over empty ground
    // at the start both sites are empty and equal, so nothing is called and the effect stays none.
    if (!(site == m_site)) {
        if (m_site.target && m_entered)
            m_site.target->DragLeave();
        m_entered = false;
        m_site = std::move(site);
        DWORD effect = m_ok;
        if (m_site.target) {
            m_entered = true;
            if (FAILED(m_site.target->DragEnter(m_data, keys, point, &effect)))
                effect = DROPEFFECT_NONE;
        } else {
            // A window that only accepts files has no target to ask, so the effect is settled once
            // on entry: copy, if the data has files and the source allows copying.
            effect = (m_site.filesOnly && offersFiles(m_data)) ? (m_ok & DROPEFFECT_COPY) : DROPEFFECT_NONE;
        }
        // A target cannot choose what the source did not offer: a move answered to a copy-only
        // drag becomes 2 & 1 = 0, none.
        m_effect = effect & m_ok;
    } else if (m_site.target) {
        DWORD effect = m_ok;
        if (FAILED(m_site.target->DragOver(keys, point, &effect)))
            effect = DROPEFFECT_NONE;
        m_effect = effect & m_ok;
    }
    if (m_source->GiveFeedback(m_effect) == DRAGDROP_S_USEDEFAULTCURSORS)
        SetCursor(cursorOf(m_effect));
}

// The source is asked before the target is told. When it answers drop or cancel, `track` is
// skipped, so `drop` works with the site and effect of the previous step.
bool DragLoop::step(bool escape)
{
    const DWORD keys = keyState();
    const HRESULT answer = m_source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
    if (answer == DRAGDROP_S_DROP || answer == DRAGDROP_S_CANCEL) {
        m_end = answer;
        return false;
    }
    track(POINTL{m_point.x, m_point.y}, keys);
    return true;
}

HRESULT DragLoop::drop(DWORD* effect)
{
    const DWORD keys = keyState();
    const POINTL point{m_point.x, m_point.y};
    *effect = DROPEFFECT_NONE;
    if (m_site.target && m_entered) {
        // Cleared before the call, so that the destructor does not send a DragLeave after the
        // Drop, even if the call throws.
        m_entered = false;
        // A target that refused the data gets DragLeave in place of Drop. The drag still ends with
        // DRAGDROP_S_DROP, with the effect none.
        if (m_effect == DROPEFFECT_NONE) {
            m_site.target->DragLeave();
        } else {
            DWORD chosen = m_ok;
            if (SUCCEEDED(m_site.target->Drop(m_data, keys, point, &chosen)))
                *effect = chosen & m_ok;
        }
    } else if (m_site.filesOnly && m_effect != DROPEFFECT_NONE) {
        POINT client = m_point;
        ScreenToClient(m_site.window, &client);
        if (HDROP files = fileDropFromData(m_data, client, m_site.window)) {
            postFileDrop(m_site.window, files);
            *effect = DROPEFFECT_COPY;
        }
    }
    return DRAGDROP_S_DROP;
}

HRESULT DragLoop::run(DWORD* effect)
{
    *effect = DROPEFFECT_NONE;
    m_tracker = makeTracker();
    if (!m_tracker)
        return E_OUTOFMEMORY;
    LoopName name("drag loop");
    SetCapture(m_tracker);
    GetCursorPos(&m_point);
    // One step runs before any message is awaited, so the target under the pointer is entered at
    // once and the source can end the drag immediately.
    bool going = step(false);
    while (going) {
        // Checked on each round, since a message dispatched below may have moved the capture.
        if (GetCapture() != m_tracker) {
            m_end = DRAGDROP_S_CANCEL; // the capture went elsewhere
            break;
        }
        MSG msg{};
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT was taken from the queue by this inner loop; posting it again lets the outer
            // message loop end too.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            m_end = DRAGDROP_S_CANCEL;
            break;
        }
        // Mouse and key messages drive the drag and are not dispatched, so windows do not see
        // them; all others are dispatched to keep timers and painting going.
        const bool mouse = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                           (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCXBUTTONDBLCLK);
        const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
        if (mouse) {
            m_point = msg.pt;
            going = step(false);
        } else if (key) {
            const bool escape = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
                                msg.wParam == static_cast<WPARAM>(VK_ESCAPE);
            // Character messages change no key state, so they are swallowed without a step.
            if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
                going = step(escape);
        } else {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (m_end == DRAGDROP_S_DROP)
        return drop(effect);
    return DRAGDROP_S_CANCEL;
}

} // namespace

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    // Held during the loop, because dispatched messages can run code that drops the caller's own
    // references. `loop` is destroyed before the releases on both paths, so its last DragLeave
    // still finds the objects alive.
    data->AddRef();
    source->AddRef();
    HRESULT result = E_FAIL;
    try {
        DragLoop loop(data, source, okEffects);
        result = loop.run(effect);
    } catch (...) {
        source->Release();
        data->Release();
        throw;
    }
    source->Release();
    data->Release();
    return result;
}

} // namespace winapi
