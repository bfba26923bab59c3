/*
 * Runs one OLE drag from the source side and reports its progress to listeners. After start, the
 * modal DoDragDrop loop calls back into this object to ask whether to go on and to announce the
 * current effect. The started and finished flags and the effect are shared state, guarded by the
 * global lock, so they can be queried while the drag runs. An object serves for a single drag.
 */
#include "orvo/gui/win32/CDragDropOperation.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/Singleton.h"
#include "orvo/gui/NotifySnapshot.h"
#include "orvo/win32/CMultiFormatDataToDataObject.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

CDragDropOperation::CDragDropOperation(IMultiFormatData* data, std::int32_t button,
                                       std::int32_t allowedEffects)
    : m_allowedEffects(allowedEffects), m_button(button), m_data(data)
{
}

// Blocks until the drag ends. A second call throws, even after the first drag has finished, since
// m_started is not cleared.
void CDragDropOperation::start()
{
    {
        CMutexLock lock(getGlobalLock());
        if (m_started) {
            throw CError(localizeText(String("orvo.gui.win32.CDragDropOperation.alreadyBegun"),
                                      String("The drag & drop operation has already begun.")));
        }
        m_started = true;
    }
    // A listener may give up the last outside reference during the loop, so the object holds on to
    // itself until the end.
    P<CDragDropOperation> keep(this);
    winapi::DWORD effect = 0;
    winapi::HRESULT result = winapi::E_FAIL;
    try {
        // Without data there is nothing to drag: the drag ends at once.
        if (m_data) {
            P<orvo::win32::CMultiFormatDataToDataObject> dataObject =
                createObject<orvo::win32::CMultiFormatDataToDataObject>(m_data.get());
            // The mask keeps the three OLE effects: copy 1, move 2 and link 4.
            result = winapi::DoDragDrop(dataObject.get(), this,
                                        static_cast<winapi::DWORD>(m_allowedEffects & 7), &effect);
        }
    } catch (...) {
        // A listener or target threw inside the loop: the drag is over.
        CMutexLock lock(getGlobalLock());
        m_effect = kDropEffectNone;
        m_finished = true;
        throw;
    }
    // A cancelled or failed drag, or one without data, counts as no effect, whatever was written
    // to the variable. Listeners are still told that it finished.
    if (result != winapi::DRAGDROP_S_DROP) {
        effect = 0;
    }
    {
        CMutexLock lock(getGlobalLock());
        m_effect = normalizeDropEffect(static_cast<std::int32_t>(effect));
        m_finished = true;
    }
    // Called after the lock scope has closed and the final state is set, so a listener already
    // sees isFinished as true.
    notify(&IDragDropListener::dragFinished);
}

bool CDragDropOperation::isStarted()
{
    CMutexLock lock(getGlobalLock());
    return m_started;
}

bool CDragDropOperation::isFinished()
{
    CMutexLock lock(getGlobalLock());
    return m_finished;
}

// While the drag runs this is the effect of the last feedback; afterwards it is the final result.
std::int32_t CDragDropOperation::getEffect()
{
    CMutexLock lock(getGlobalLock());
    return m_effect;
}

void CDragDropOperation::addListener(IDragDropListener* listener)
{
    CMutexLock lock(getGlobalLock());
    m_listeners.addWeak(listener);
}

void CDragDropOperation::addOwnedListener(IDragDropListener* listener)
{
    CMutexLock lock(getGlobalLock());
    m_listeners.addStrong(listener);
}

bool CDragDropOperation::removeListener(IDragDropListener* listener)
{
    // An owned listener may go with its entry: released outside the lock.
    P<IDragDropListener> keep(listener);
    CMutexLock lock(getGlobalLock());
    return m_listeners.removeListener(listener);
}

// Serves both notices; the member pointer selects which listener method is called.
void CDragDropOperation::notify(void (IDragDropListener::*call)(IDragDropOperation*))
{
    notifySnapshotLocked(m_listeners, getGlobalLock().get(),
                         [this, call](IDragDropListener* listener) { (listener->*call)(this); });
}

winapi::HRESULT CDragDropOperation::QueryInterface(winapi::REFIID iid, void** object)
{
    if (!object) {
        return winapi::E_POINTER;
    }
    if (iid == winapi::IID_IUnknown || iid == winapi::IID_IDropSource) {
        *object = static_cast<winapi::IDropSource*>(this);
        AddRef();
        return winapi::S_OK;
    }
    *object = nullptr;
    return winapi::E_NOINTERFACE;
}

winapi::ULONG CDragDropOperation::AddRef()
{
    // The real count is kept by addRef and release. COM callers may use the returned number for
    // diagnostics only, so a constant will do.
    addRef();
    return 1;
}

winapi::ULONG CDragDropOperation::Release()
{
    release();
    return 1;
}

// Escape wins over the button state. The drag goes on while the button that began it is down: with
// m_button 1, right button plus Ctrl continues, and Ctrl alone drops.
winapi::HRESULT CDragDropOperation::QueryContinueDrag(winapi::BOOL escapePressed, winapi::DWORD keyState)
{
    if (escapePressed) {
        return winapi::DRAGDROP_S_CANCEL;
    }
    winapi::DWORD bit = 0;
    switch (m_button) {
    case 0:
        bit = winapi::MK_LBUTTON;
        break;
    case 1:
        bit = winapi::MK_RBUTTON;
        break;
    case 2:
        bit = winapi::MK_MBUTTON;
        break;
    default:
        // For another button number bit stays 0, so the first query without Escape ends in a drop.
        break;
    }
    return (keyState & bit) ? winapi::S_OK : winapi::DRAGDROP_S_DROP;
}

winapi::HRESULT CDragDropOperation::GiveFeedback(winapi::DWORD effect)
{
    {
        CMutexLock lock(getGlobalLock());
        // Stored before the notice goes out, so a listener calling getEffect gets the current
        // value.
        m_effect = normalizeDropEffect(static_cast<std::int32_t>(effect));
    }
    notify(&IDragDropListener::dragFeedback);
    // Leaves the choice of cursor to OLE.
    return winapi::DRAGDROP_S_USEDEFAULTCURSORS;
}

} // namespace orvo::gui::win32
