#pragma once

// The process's maker of scanner objects, one per process (made on first
// use, released at exit). The TWAIN source manager is loaded by absolute
// path: <program folder>/../lib/libtwain_32.so unless a path is set.
// GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

class wxWindow;

namespace graphics::components {

class IImageScanner;

class CScanManager : public orvo::CObject {
public:
    static const orvo::P<CScanManager>& getInstance();

    // A scanner for the window; when it is not available, the information
    // message. Null only when none could be made.
    orvo::P<IImageScanner> initScanner(wxWindow* window);
    orvo::P<IImageScanner> createScanner(wxWindow* window);

    // The source manager library's absolute path; empty puts the default back.
    void setManagerPath(const wxString& path) { m_managerPath = path; }
    wxString getManagerPath() const;

private:
    wxString m_managerPath;
};

} // namespace graphics::components
