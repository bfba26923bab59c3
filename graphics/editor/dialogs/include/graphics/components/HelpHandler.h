#pragma once

// What an element dialog asks to open its help topic; the caller gives one
// (or none, and the dialog shows no Help) and the dialog holds a reference.

#include "orvo/Object.h"

#include <wx/string.h>

namespace graphics::components {

class IHelpHandler : public virtual orvo::IBase {
public:
    // Opens the topic ("graphics_move_resize", ...).
    virtual void showHelpTopic(const wxString& topic) = 0;
};

} // namespace graphics::components
