#pragma once
// ole32 drag and drop inside the process: drop targets registered per window
// and the DoDragDrop loop (velmora_winapi_dragdrop). Drops from other X
// clients reach the same targets; dragging out to other programs is not
// offered. No OleInitialize is needed.

#include "winapi/ole32/dataobject.h"

namespace winapi {

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

// The key state of QueryContinueDrag and the target calls: MK_LBUTTON,
// MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON (user32/input.h) and this.
constexpr DWORD MK_ALT = 0x0020;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

struct POINTL {
    LONG x;
    LONG y;
};

class IDropSource : public IUnknown {
public:
    // S_OK continues, DRAGDROP_S_DROP drops, DRAGDROP_S_CANCEL cancels.
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    // DRAGDROP_S_USEDEFAULTCURSORS shows our cursor of the effect.
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

// Points are screen points; `effect` holds the allowed effects in and the
// target's choice out.
class IDropTarget : public IUnknown {
public:
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

inline constexpr IID IID_IDropSource = {
    0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDropTarget = {
    0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Adds a reference to the target, released by RevokeDragDrop or when the
// window goes. E_INVALIDARG for a null target, DRAGDROP_E_INVALIDHWND for a
// dead window, DRAGDROP_E_ALREADYREGISTERED for a second registration.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
// DRAGDROP_E_NOTREGISTERED when the window has none.
HRESULT RevokeDragDrop(HWND window);

// A modal loop with the capture: on every pointer move and key change
// QueryContinueDrag, the target calls (the registered window under the
// pointer or its nearest registered ancestor; a window accepting files
// without one takes a drop offering CF_HDROP and gets WM_DROPFILES), then
// GiveFeedback. DRAGDROP_S_DROP with the target's final effect (masked by
// `okEffects`), DRAGDROP_S_CANCEL with DROPEFFECT_NONE; E_INVALIDARG for null
// arguments.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

} // namespace winapi
