#pragma once

// The portable half of a window as its core window reads it: the state a
// new core window copies and the two calls it makes back.

#include "orvo/FrailArray.h"
#include "orvo/String.h"
#include "orvo/gui/Listeners.h"
#include "orvo/gui/Resources.h"

#include <cstdint>

namespace orvo::gui {

class IWindow : public virtual IBase {
public:
    virtual String getText() = 0;
    // False when no colour is set; colours are Windows colour values.
    virtual bool getTextColour(std::uint32_t* colour) = 0;
    virtual bool getBackgroundColour(std::uint32_t* colour) = 0;
    // Null: the default GUI font.
    virtual P<IFont> getFont() = 0;
    virtual bool isVisible() = 0;
    virtual bool isEnabled() = 0;
    virtual bool hasFocus() = 0;
    // The object that answers the neighbours of this window for Tab.
    virtual P<IBase> getParentObject() = 0;
    virtual P<IMouseCursor> getCursor() = 0;

    // The listener lists, each entry with its owned flag.
    virtual P<IFrailEnum> enumMouseCrossListeners() = 0;
    virtual P<IFrailEnum> enumMouseMoveListeners() = 0;
    virtual P<IFrailEnum> enumMouseDragListeners() = 0;
    virtual P<IFrailEnum> enumMouseButtonListeners() = 0;
    virtual P<IFrailEnum> enumTouchListeners() = 0;
    virtual P<IFrailEnum> enumWindowRectListeners() = 0;
    virtual P<IFrailEnum> enumFocusListeners() = 0;
    virtual P<IFrailEnum> enumFileDropListeners() = 0;

    // Null for a top-level window.
    virtual P<IWindow> getParentWindow() = 0;

    // Called by the core window.
    virtual void setFocused(bool focused) = 0;
    virtual void nativeWindowDestroyed() = 0;
    // Passes on to the key triggers of this window and its ancestors.
    virtual void releaseAllKeys(std::int32_t argument) = 0;
};

} // namespace orvo::gui
