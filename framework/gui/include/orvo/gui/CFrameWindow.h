#pragma once

// The plain portable frame and modal frame: they keep the frame settings,
// forward them to the native frame while there is one, and make it through
// the window system's frame factories when linked. GUI thread only.

#include "orvo/ListenerList.h"
#include "orvo/gui/CWindow.h"
#include "orvo/gui/FrameWindow.h"

#include <cstdint>

namespace orvo::gui {

class CFrameWindow : public CWindow, public virtual IFrameWindow {
public:
    explicit CFrameWindow(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr);
    ~CFrameWindow() override;

    // Makes the native frame (and those of the children) at the bounds.
    void link() { linkTopLevel(); }

    void setFrameStyle(std::int32_t style) override { m_frameStyle = style; }
    std::int32_t getFrameStyle() override { return m_frameStyle; }
    void setResizable(bool resizable) override;
    bool isResizable() override { return m_resizable; }
    void setTopMost(bool topMost) override;
    bool isTopMost() override { return m_topMost; }
    void setShapeMask(IShapeMask* mask) override;
    P<IShapeMask> getShapeMask() override { return m_shapeMask; }
    void setOpacity(double opacity) override;
    double getOpacity() override { return m_opacity; }
    void setMaximized(bool maximized) override;
    bool isMaximized() override;
    void setOwnerWindow(IWindow* owner) override { m_ownerWindow = owner; }
    P<IWindow> getOwnerWindow() override { return m_ownerWindow; }
    void setDestroyAction(IAction* action) override;
    P<IAction> getDestroyAction() override;
    void setOptions(IValueList* options) override { m_options = options; }
    P<IValueList> getOptions() override { return m_options; }
    void setSkipResources(bool skip) override { m_skipResources = skip; }
    bool isSkippingResources() override { return m_skipResources; }
    void addFrameWindowListener(IFrameWindowListener* listener) override;
    void addOwnedFrameWindowListener(IFrameWindowListener* listener) override;
    bool removeFrameWindowListener(IFrameWindowListener* listener) override;
    P<IFrailEnum> enumFrameWindowListeners() override { return m_listeners.getEnum(); }
    void centerOnScreen() override;

protected:
    void makeCoreWindow() override;
    // The core made by the factory of this name; the modal frame names its own.
    void makeFrameCore(const char16_t* factoryName);
    ICoreFrameWindow* frameCore() const;

private:
    std::int32_t m_frameStyle = kFramed;
    bool m_resizable = true;
    bool m_topMost = false;
    P<IShapeMask> m_shapeMask;
    double m_opacity = 1.0;
    bool m_maximized = false;
    P<IWindow> m_ownerWindow;
    P<IAction> m_destroyAction;
    P<IValueList> m_options;
    bool m_skipResources = false;
    TFrailArray<IFrameWindowListener> m_listeners;
};

class CModalFrameWindow : public CFrameWindow, public virtual IModalFrameWindow {
public:
    explicit CModalFrameWindow(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr)
        : CFrameWindow(properties, windowSystem)
    {
    }

    void setDefaultResult(std::int32_t result) override;
    std::int32_t getDefaultResult() override { return m_defaultResult; }
    // Links the window first when needed; the default result when it has no
    // native window.
    std::int32_t runModal() override;
    void endModal(std::int32_t result) override;

protected:
    void makeCoreWindow() override;

private:
    std::int32_t m_defaultResult = 0;
};

} // namespace orvo::gui
