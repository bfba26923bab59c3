#pragma once

// Top-level windows: the portable frame window with the settings its native
// half copies at creation, the listeners that may veto a close, the shape
// mask of non-rectangular frames, and the modal frame that runs a loop until
// it is ended.

#include "orvo/FrailArray.h"
#include "orvo/ISystem.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CMaskToRects.h"
#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

class IFrameWindow;

class IFrameWindowListener : public virtual IBase {
public:
    // False vetoes the close.
    virtual bool canClose(IFrameWindow* frame) = 0;
    virtual void onClose(IFrameWindow* frame) = 0;
};

// A frame's shape: the mask's set bytes are inside the window.
class IShapeMask : public virtual IMask {
public:
    // Follows the window's new size; true when the shape must be rebuilt.
    virtual bool update(CSize windowSize) = 0;
};

class IFrameWindow : public virtual IWindow {
public:
    static constexpr std::int32_t kFramed = 0;
    static constexpr std::int32_t kPopup = 1;

    // Fixed at creation of the native window.
    virtual void setFrameStyle(std::int32_t style) = 0;
    virtual std::int32_t getFrameStyle() = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual bool isResizable() = 0;
    virtual void setTopMost(bool topMost) = 0;
    virtual bool isTopMost() = 0;
    // Null: rectangular.
    virtual void setShapeMask(IShapeMask* mask) = 0;
    virtual P<IShapeMask> getShapeMask() = 0;
    // 0 to 1.
    virtual void setOpacity(double opacity) = 0;
    virtual double getOpacity() = 0;
    virtual void setMaximized(bool maximized) = 0;
    virtual bool isMaximized() = 0;
    // The window this one stays above; read at creation.
    virtual void setOwnerWindow(IWindow* owner) = 0;
    virtual P<IWindow> getOwnerWindow() = 0;
    // Posted to the system's action queue when the native window is gone.
    virtual void setDestroyAction(IAction* action) = 0;
    virtual P<IAction> getDestroyAction() = 0;
    // Creation options ("iconURI", "menuURI") and whether to skip them.
    virtual void setOptions(IValueList* options) = 0;
    virtual P<IValueList> getOptions() = 0;
    virtual void setSkipResources(bool skip) = 0;
    virtual bool isSkippingResources() = 0;
    virtual void addFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual void addOwnedFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual bool removeFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual P<IFrailEnum> enumFrameWindowListeners() = 0;
    // Centred in the primary screen's work area.
    virtual void centerOnScreen() = 0;
};

class IModalFrameWindow : public virtual IFrameWindow {
public:
    // The result of a run that the user ends by closing the window.
    virtual void setDefaultResult(std::int32_t result) = 0;
    virtual std::int32_t getDefaultResult() = 0;
    // Shows the window, keeps the owner disabled and handles messages until
    // endModal; the result.
    virtual std::int32_t runModal() = 0;
    virtual void endModal(std::int32_t result) = 0;
};

class ICoreFrameWindow : public virtual ICoreWindow {
public:
    virtual void setResizable(bool resizable) = 0;
    virtual void setTopMost(bool topMost) = 0;
    virtual void setShapeMask(IShapeMask* mask) = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual void setDestroyAction(IAction* action) = 0;
    virtual P<IAction> getDestroyAction() = 0;
    virtual void addFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual void addOwnedFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual bool removeFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual void centerOnScreen() = 0;
    // A hidden frame only remembers the state until it is shown.
    virtual void setMaximized(bool maximized) = 0;
    virtual bool isMaximized() = 0;
    // The rectangle of the last placement while not maximised.
    virtual CRect getRestoredBounds() = 0;
};

class ICoreModalFrameWindow : public virtual ICoreFrameWindow {
public:
    virtual void setDefaultResult(std::int32_t result) = 0;
    virtual std::int32_t runModal() = 0;
    virtual void endModal(std::int32_t result) = 0;
};

} // namespace orvo::gui
