#pragma once

// A frame that runs modally: runModal disables the owner, handles the
// thread's messages until the run is ended (endModal, the close box with the
// default result, or the window's destruction), then gives the owner back
// its input, the front and the focus.

#include "orvo/gui/win32/CCoreFrameWindow.h"

#include <cstdint>

namespace orvo::gui::win32 {

class CCoreModalFrameWindow : public CCoreFrameWindow, public virtual ICoreModalFrameWindow {
public:
    static const char16_t* const kClassName;

    // As the frame's create; the frame must be an IModalFrameWindow
    // (CCastError). A popup has no system menu.
    static P<CCoreModalFrameWindow> create(IFrameWindow* frame, IWin32WindowSystem* windowSystem,
                                           IValueList* options, bool skipResources);

    CCoreModalFrameWindow(IModalFrameWindow* frame, IWin32WindowSystem* windowSystem, winapi::HWND window,
                          bool ownsNativeWindow);
    ~CCoreModalFrameWindow() override;

    // ICoreModalFrameWindow
    void setDefaultResult(std::int32_t result) override { m_defaultResult = result; }
    // Nested runs keep the owner disabled until the outermost one ends; a
    // window without a native window returns the default result at once.
    std::int32_t runModal() override;
    void endModal(std::int32_t result) override;

protected:
    void setVisibleImpl(bool visible) override;
    bool onCloseRequest() override;

private:
    void giveOwnerBack(bool toFront);

    IModalFrameWindow* m_modalFrameWindow;
    P<IWindow> m_owner;
    std::int32_t m_modalDepth = 0;
    bool m_ended = false;
    bool m_ownerDisabled = false;
    std::int32_t m_result = 0;
    std::int32_t m_defaultResult = 0;
};

} // namespace orvo::gui::win32
