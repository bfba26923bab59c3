#pragma once

// The native half of a window, as portable code holds it.

#include "orvo/Object.h"

namespace orvo::gui {

class ICoreWindow : public virtual IBase {};

} // namespace orvo::gui
