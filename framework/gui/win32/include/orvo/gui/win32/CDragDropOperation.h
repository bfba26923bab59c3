#pragma once

// The drag source: runs DoDragDrop over the data and tells its listeners the
// effect the target offers while the drag runs and the final one at its end.
// It runs on the thread that starts it; finished, the effect and the listener
// list are guarded by the process-wide lock, so other threads may read
// getEffect and isFinished during the drag. Listeners are called outside the
// lock, over a snapshot.

#include "orvo/ListenerList.h"
#include "orvo/gui/DragDrop.h"
#include "orvo/win32/MultiFormatData.h"
#include "winapi/ole32/dragdrop.h"

#include <cstdint>

namespace orvo::gui::win32 {

class CDragDropOperation : public CObject, public virtual IDragDropOperation, public winapi::IDropSource {
public:
    // `button`: 0 left, 1 right, 2 middle; only the low three bits of the
    // allowed effects reach the drag.
    CDragDropOperation(IMultiFormatData* data, std::int32_t button, std::int32_t allowedEffects);

    // IDragDropOperation
    void start() override;
    bool isStarted() override;
    bool isFinished() override;
    P<IMultiFormatData> getData() override { return m_data; }
    std::int32_t getAllowedEffects() override { return m_allowedEffects; }
    std::int32_t getEffect() override;
    void setAttachment(IBase* attachment) override { m_attachment = attachment; }
    P<IBase> getAttachment() override { return m_attachment; }
    void addListener(IDragDropListener* listener) override;
    void addOwnedListener(IDragDropListener* listener) override;
    bool removeListener(IDragDropListener* listener) override;

    // IUnknown: IID_IUnknown and IID_IDropSource; AddRef and Release map to
    // the framework count and return 1.
    winapi::HRESULT QueryInterface(winapi::REFIID iid, void** object) override;
    winapi::ULONG AddRef() override;
    winapi::ULONG Release() override;
    // IDropSource
    winapi::HRESULT QueryContinueDrag(winapi::BOOL escapePressed, winapi::DWORD keyState) override;
    winapi::HRESULT GiveFeedback(winapi::DWORD effect) override;

private:
    void notify(void (IDragDropListener::*call)(IDragDropOperation*));

    bool m_started = false;
    bool m_finished = false;
    std::int32_t m_allowedEffects;
    std::int32_t m_effect = kDropEffectNone;
    std::int32_t m_button;
    P<IMultiFormatData> m_data;
    P<IBase> m_attachment;
    TFrailArray<IDragDropListener> m_listeners;
};

} // namespace orvo::gui::win32
