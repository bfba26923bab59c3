/*
 * Answers a core window from public fields or with fixed values, and keeps a record of the calls
 * it makes. A test sets text, background, parent or the two listener arrays, lets the core window
 * work, and then reads focusStates, releases and destroyedCalls. The listener queries without an
 * array behind them answer null.
 */
#pragma once

// A portable window for the core-window tests: the state a core window reads,
// settable, and what the core window tells it.

#include "orvo/ListenerList.h"
#include "orvo/gui/Window.h"

#include <vector>

namespace guitest {

using namespace orvo;

// The portable side of a window, as far as its core window reads it.
class TestWindow : public CObject, public virtual gui::IWindow {
public:
    String getText() override { return text; }
    bool getTextColour(std::uint32_t*) override { return false; }
    // Writes the colour even when it returns false, so the return value alone says whether a
    // background is set. The pointer must not be null.
    bool getBackgroundColour(std::uint32_t* colour) override
    {
        *colour = background;
        return hasBackground;
    }
    P<gui::IFont> getFont() override { return nullptr; }
    bool isVisible() override { return true; }
    bool isEnabled() override { return true; }
    bool hasFocus() override { return false; }
    P<IBase> getParentObject() override { return nullptr; }
    P<gui::IMouseCursor> getCursor() override { return nullptr; }
    P<IFrailEnum> enumMouseCrossListeners() override { return crossListeners.getEnum(); }
    P<IFrailEnum> enumMouseMoveListeners() override { return nullptr; }
    P<IFrailEnum> enumMouseDragListeners() override { return nullptr; }
    P<IFrailEnum> enumMouseButtonListeners() override { return nullptr; }
    P<IFrailEnum> enumTouchListeners() override { return nullptr; }
    P<IFrailEnum> enumWindowRectListeners() override { return nullptr; }
    P<IFrailEnum> enumFocusListeners() override { return focusListeners.getEnum(); }
    P<IFrailEnum> enumFileDropListeners() override { return nullptr; }
    P<gui::IWindow> getParentWindow() override { return parent; }
    void releaseAllKeys(std::int32_t) override { ++releases; }
    void setFocused(bool focused) override { focusStates.push_back(focused); }
    void nativeWindowDestroyed() override { ++destroyedCalls; }

    String text = "";
    std::uint32_t background = 0;
    bool hasBackground = false;
    TFrailArray<gui::IMouseCrossListener> crossListeners;
    TFrailArray<gui::IWindowFocusListener> focusListeners;
    // One entry for each setFocused call, in order, so repeated or swapped notifications show up.
    std::vector<bool> focusStates;
    int destroyedCalls = 0;
    int releases = 0;
    P<gui::IWindow> parent;
};

} // namespace guitest
