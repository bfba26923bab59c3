#pragma once

// A core window's OLE drop target: turns the drag calls into events for one
// drop listener and negotiates the effect with it. In-process drags and
// drags from other programs arrive the same way. GUI thread only.

#include "orvo/gui/CDragDropTargetEvent.h"
#include "winapi/ole32/dragdrop.h"

#include <cstdint>

namespace orvo::gui::win32 {

class CDropTarget : public CObject, public winapi::IDropTarget {
public:
    // `source` (the portable window, not counted) becomes the events' source;
    // the listener is counted when owned.
    CDropTarget(IBase* source, winapi::HWND window, IDropTargetListener* listener, bool owned);

    // Ctrl+Shift links and Ctrl copies when source and listener both allow
    // it; otherwise move, copy, link in that order; else none. Only 1, 2 and
    // 4 of the source's effects count.
    static std::int32_t negotiate(winapi::DWORD keyState, winapi::DWORD sourceEffects,
                                  std::int32_t acceptedEffects);

    // The window revoked it: later calls reach nobody (a drag loop may still
    // hold it).
    void detach();

    // IUnknown: IID_IUnknown and IID_IDropTarget; AddRef and Release map to
    // the framework count and return 1.
    winapi::HRESULT QueryInterface(winapi::REFIID iid, void** object) override;
    winapi::ULONG AddRef() override;
    winapi::ULONG Release() override;
    // IDropTarget. DragOver, DragLeave and Drop without a drag that entered
    // answer E_UNEXPECTED.
    winapi::HRESULT DragEnter(winapi::IDataObject* data, winapi::DWORD keyState, winapi::POINTL point,
                              winapi::DWORD* effect) override;
    winapi::HRESULT DragOver(winapi::DWORD keyState, winapi::POINTL point, winapi::DWORD* effect) override;
    winapi::HRESULT DragLeave() override;
    winapi::HRESULT Drop(winapi::IDataObject* data, winapi::DWORD keyState, winapi::POINTL point,
                         winapi::DWORD* effect) override;

private:
    CPoint clientPoint(winapi::POINTL point) const;
    // Negotiates for the current event, stores the effect there and in *effect.
    void negotiateFor(winapi::DWORD keyState, winapi::DWORD* effect);
    // DragOver and Drop: the event moved, the effect negotiated, the listener
    // told; `ends` releases the event.
    winapi::HRESULT moveAndTell(winapi::DWORD keyState, winapi::POINTL point, winapi::DWORD* effect,
                                void (IDropTargetListener::*call)(IDragDropTargetEvent*), bool ends);

    IBase* m_source;
    winapi::HWND m_window;
    PFrail<IDropTargetListener> m_listener;
    P<CDragDropTargetEvent> m_event;
};

} // namespace orvo::gui::win32
