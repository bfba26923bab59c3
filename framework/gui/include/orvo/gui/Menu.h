#pragma once

// Portable menus as the window system and the core windows reach them.

#include "orvo/Object.h"

namespace orvo::gui {

class IMenuElement : public virtual IBase {
public:
    // The element's native object (null while it has none).
    virtual P<IBase> getCoreElement() = 0;
};

class IMenu : public virtual IMenuElement {};

} // namespace orvo::gui
