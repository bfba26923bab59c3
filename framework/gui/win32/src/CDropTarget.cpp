/*
 * Receives OLE drag callbacks for a window and passes them to one listener as events with client
 * coordinates. DragEnter creates the event, DragOver updates it, and DragLeave or Drop ends it;
 * without a current event these later calls return E_UNEXPECTED. Before the listener is told of an
 * enter, move or drop, the effect is negotiated from the keys, the source and the listener.
 */
#include "orvo/gui/win32/CDropTarget.h"

#include "orvo/win32/CDataObjectToMultiFormatData.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

CDropTarget::CDropTarget(IBase* source, winapi::HWND window, IDropTargetListener* listener, bool owned)
    : m_source(source), m_window(window), m_listener(listener, owned)
{
}

// Picks one effect that both sides allow. Ctrl+Shift asks for link and Ctrl for copy; if that is
// not possible, the order is move, copy, link. With a source offering copy and move and a target
// accepting copy and link, only copy is common and is chosen whatever the keys.
std::int32_t CDropTarget::negotiate(winapi::DWORD keyState, winapi::DWORD sourceEffects,
                                    std::int32_t acceptedEffects)
{
    const std::int32_t both = static_cast<std::int32_t>(sourceEffects & 7) & acceptedEffects;
    if (keyState & winapi::MK_CONTROL) {
        if ((keyState & winapi::MK_SHIFT) && (both & kDropEffectLink)) {
            return kDropEffectLink;
        }
        if (both & kDropEffectCopy) {
            return kDropEffectCopy;
        }
    }
    for (std::int32_t effect : {kDropEffectMove, kDropEffectCopy, kDropEffectLink}) {
        if (both & effect) {
            return effect;
        }
    }
    return kDropEffectNone;
}

// OLE may still hold this object afterwards. With the event gone, a running drag gets
// E_UNEXPECTED, and a new one finds no listener and negotiates to none.
void CDropTarget::detach()
{
    m_listener = PFrail<IDropTargetListener>();
    m_event = nullptr;
    m_source = nullptr;
}

CPoint CDropTarget::clientPoint(winapi::POINTL point) const
{
    // OLE passes screen coordinates.
    winapi::POINT client{point.x, point.y};
    winapi::ScreenToClient(m_window, &client);
    return {client.x, client.y};
}

// On entry effect holds what the source allows, on return the one chosen. A null pointer counts as
// nothing allowed.
void CDropTarget::negotiateFor(winapi::DWORD keyState, winapi::DWORD* effect)
{
    P<IDropTargetListener> listener(m_listener.get());
    const std::int32_t accepted = listener ? listener->getAcceptedEffects(m_event.get()) : kDropEffectNone;
    const std::int32_t chosen = negotiate(keyState, effect ? *effect : 0, accepted);
    if (effect) {
        *effect = static_cast<winapi::DWORD>(chosen);
    }
    // Checked again because the listener may have called detach while being asked for its effects.
    if (m_event) {
        m_event->setEffect(chosen);
    }
}

winapi::HRESULT CDropTarget::QueryInterface(winapi::REFIID iid, void** object)
{
    if (!object) {
        return winapi::E_POINTER;
    }
    if (iid == winapi::IID_IUnknown || iid == winapi::IID_IDropTarget) {
        *object = static_cast<winapi::IDropTarget*>(this);
        AddRef();
        return winapi::S_OK;
    }
    *object = nullptr;
    return winapi::E_NOINTERFACE;
}

winapi::ULONG CDropTarget::AddRef()
{
    addRef();
    return 1;
}

winapi::ULONG CDropTarget::Release()
{
    release();
    return 1;
}

winapi::HRESULT CDropTarget::DragEnter(winapi::IDataObject* data, winapi::DWORD keyState,
                                       winapi::POINTL point, winapi::DWORD* effect)
{
    P<CDropTarget> keep(this);
    const CPoint position = clientPoint(point);
    P<IMultiFormatData> bridged;
    if (data) {
        bridged = createObject<orvo::win32::CDataObjectToMultiFormatData>(data);
    }
    // The event starts with no effect; the shared path below fills it in before the listener sees
    // it.
    m_event = createObject<CDragDropTargetEvent>(m_source, bridged.get(), position, kDropEffectNone);
    return moveAndTell(keyState, point, effect, &IDropTargetListener::dragEntered, false);
}

winapi::HRESULT CDropTarget::DragOver(winapi::DWORD keyState, winapi::POINTL point, winapi::DWORD* effect)
{
    return moveAndTell(keyState, point, effect, &IDropTargetListener::dragOver, false);
}

winapi::HRESULT CDropTarget::DragLeave()
{
    if (!m_event) {
        return winapi::E_UNEXPECTED;
    }
    P<CDropTarget> keep(this);
    P<CDragDropTargetEvent> event = m_event;
    if (P<IDropTargetListener> listener{m_listener.get()}) {
        listener->dragLeft(event.get());
    }
    // The listener may have detached this target or started another event during the call, so only
    // the event that was left is cleared.
    if (m_event == event) {
        m_event = nullptr;
    }
    return winapi::S_OK;
}

// The data object is ignored, as the event already carries the data given on entering. OLE sends
// no DragLeave after a drop, so the event must end here.
winapi::HRESULT CDropTarget::Drop(winapi::IDataObject*, winapi::DWORD keyState, winapi::POINTL point,
                                  winapi::DWORD* effect)
{
    return moveAndTell(keyState, point, effect, &IDropTargetListener::dropped, true);
}

winapi::HRESULT CDropTarget::moveAndTell(winapi::DWORD keyState, winapi::POINTL point, winapi::DWORD* effect,
                                         void (IDropTargetListener::*call)(IDragDropTargetEvent*), bool ends)
{
    if (!m_event) {
        return winapi::E_UNEXPECTED;
    }
    // The callbacks may release this object or clear m_event; the two local references keep both
    // usable until the return.
    P<CDropTarget> keep(this);
    P<CDragDropTargetEvent> event = m_event;
    // Moved first, so the listener judges its accepted effects by the new position.
    event->moveTo(clientPoint(point));
    negotiateFor(keyState, effect);
    // Fetched anew, since the listener may have been detached during negotiation; then nobody is
    // called.
    if (P<IDropTargetListener> listener{m_listener.get()}) {
        (listener.get()->*call)(event.get());
    }
    if (ends && m_event == event) {
        m_event = nullptr;
    }
    return winapi::S_OK;
}

} // namespace orvo::gui::win32
