#pragma once

// Message boxes and their factory, registered under "orvo.gui.MessageBoxFactory".

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo::gui {

class IWindow;

// Icon kinds: 1 question, 2 warning, 3 error, any other information.
// Button sets: 1 OK Cancel, 2 Yes No, 3 Yes No Cancel, 4 Retry Cancel,
// 5 Abort Retry Ignore, any other OK.
// Results: 0 OK, 1 Cancel or Abort, 2 Yes, 3 No, 4 Retry, 5 Ignore.
class IMessageBox : public virtual IBase {
public:
    // The owner, held frail or with a reference; null: none.
    virtual void setParentWindow(IWindow* window) = 0;
    virtual void setOwnedParentWindow(IWindow* window) = 0;
    virtual P<IWindow> getParentWindow() = 0;
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    virtual void setTitle(const String& title) = 0;
    virtual String getTitle() = 0;
    virtual void setIcon(std::int32_t icon) = 0;
    virtual std::int32_t getIcon() = 0;
    virtual void setButtons(std::int32_t buttons) = 0;
    virtual std::int32_t getButtons() = 0;
    // Modal until answered; the result code.
    virtual std::int32_t run() = 0;
    // The code of the last run; -1 before the first.
    virtual std::int32_t getResult() = 0;
};

class IMessageBoxFactory : public virtual IBase {
public:
    virtual P<IMessageBox> create(const String& title, const String& text, std::int32_t icon,
                                  std::int32_t buttons) = 0;
    // A box owned by the window (when given), run; its result code. The first
    // argument is not used.
    virtual std::int32_t show(IBase* unused, IWindow* owner, const String& title, const String& text,
                              std::int32_t icon, std::int32_t buttons) = 0;
};

// The window system's message-box factory (CNoSuchObjectError when none is
// registered; null when the registered object is no message-box factory).
P<IMessageBoxFactory> getMessageBoxFactory();

} // namespace orvo::gui
