#pragma once

// A portable menu as the window system's menu records name it.

#include "orvo/Object.h"

namespace orvo::gui {

class IMenu : public virtual IBase {};

} // namespace orvo::gui
