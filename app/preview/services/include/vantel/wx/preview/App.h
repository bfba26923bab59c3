#pragma once

// The preview side's application services: its built-in message texts and
// the hand-over of the focus window to the disc-authoring plug-in.

#include "orvo/Object.h"

#include <wx/string.h>

#include <cstdint>
#include <map>

namespace vantel::wx::preview {

class CApp : public orvo::CObject {
public:
    CApp();
    ~CApp() override;

    // The built-in English text of the key, or "untranslated!"; no language
    // pack is consulted. Any thread (the table is fixed after construction).
    wxString getText(const wxString& key) const;
    // Hands a native window handle (0 for none) to the plug-in binding. GUI
    // thread only.
    void setFocusWindow(std::uintptr_t window);

private:
    struct Less {
        bool operator()(const wxString& a, const wxString& b) const { return a.Cmp(b) < 0; }
    };
    std::map<wxString, wxString, Less> m_texts;
};

} // namespace vantel::wx::preview
