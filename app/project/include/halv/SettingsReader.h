#pragma once

// The project reader's interface: it is given the project file's text, reads
// it (on the load thread) and answers the settings afterwards.

#include "orvo/Object.h"

#include <wx/string.h>

namespace halv {

class ISettingsReader : public virtual orvo::IBase {
public:
    virtual void setProjectXml(const wxString& text) = 0;
    // True when the whole file was read; false for a refused file, whose
    // reason getErrorText tells. Errors of the file's content may be thrown.
    virtual bool read() = 0;
    // The single-value setting; empty when the file had none.
    virtual wxString getSetting(const wxString& key) = 0;
    virtual wxString getErrorText() const = 0;
};

} // namespace halv
