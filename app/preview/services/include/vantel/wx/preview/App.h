#pragma once

// The preview side's application services: its built-in message texts, the
// panels' plug-in forwarder and the hand-over of the focus window to the
// disc-authoring plug-in.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>
#include <map>

namespace vantel::wx::preview {

class CVantelHandler;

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
    // The forwarder every panel holds, made with the object. Any thread.
    const orvo::P<CVantelHandler>& getVantelHandler() const { return m_handler; }

private:
    struct Less {
        bool operator()(const wxString& a, const wxString& b) const { return a.Cmp(b) < 0; }
    };
    std::map<wxString, wxString, Less> m_texts;
    orvo::P<CVantelHandler> m_handler;
};

} // namespace vantel::wx::preview
