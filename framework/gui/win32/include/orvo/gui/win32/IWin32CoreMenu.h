#pragma once

// The native side of a menu as a window reaches it for a chosen command.

#include "orvo/Object.h"
#include "winapi/user32.h"

#include <cstdint>

namespace orvo::gui::win32 {

class IWin32CoreMenu : public virtual IBase {
public:
    virtual winapi::HMENU getHandle() = 0;
    // The item with this command identifier was chosen.
    virtual void dispatchCommand(std::int32_t identifier) = 0;
};

} // namespace orvo::gui::win32
