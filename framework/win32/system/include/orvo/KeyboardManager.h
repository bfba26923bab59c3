#pragma once

// Framework key codes and names. Printable keys are their lower-case
// character ('a' = 97, '0' = 48, Backspace 8, Tab 9, Escape 27, Space 32);
// other keys have negative codes (Enter -1, Control -2, Shift -3, Alt -4,
// F1 -31 ... F24 -54). Names read back without regard to case. Any thread.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo {

class IKeyboardManager : public virtual IBase {
public:
    // As of the message being handled; false for a code without a key.
    virtual bool isKeyDown(std::int32_t code) = 0;
    virtual bool isAvailable() = 0;
    // Right now.
    virtual bool isKeyDownAsync(std::int32_t code) = 0;
    // 0: empty; a table name; another positive code: its character; any
    // other negative code: the null String.
    virtual String getKeyName(std::int32_t code) = 0;
    // A table name, or the code point of a one-character name; else 0.
    virtual std::int32_t getKeyCode(const String& name) = 0;
};

const P<IKeyboardManager>& getKeyboardManager();

namespace gui::win32 {
// The toolkit's way to the same keyboard manager.
const P<IKeyboardManager>& getKeyboardManager();
} // namespace gui::win32

} // namespace orvo
