#pragma once

// The factory of message boxes, registered under "orvo.gui.MessageBoxFactory".

#include "orvo/Object.h"

namespace orvo::gui {

class IMessageBoxFactory : public virtual IBase {};

// The window system's message-box factory (CNoSuchObjectError when none is
// registered; null when the registered object is no message-box factory).
P<IMessageBoxFactory> getMessageBoxFactory();

} // namespace orvo::gui
