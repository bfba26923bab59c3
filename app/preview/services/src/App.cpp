/*
 * Fills the message table and creates the plug-in forwarder in the constructor; after that,
 * lookups only read the table, and a focus window is passed straight on to the process-wide
 * binding.
 */
#include "vantel/wx/preview/App.h"

#include "vantel/wx/VantelHandler.h"
#include "vantel/wx/preview/VantelHandler.h"

namespace vantel::wx::preview {

CApp::CApp() : m_handler(createVantelHandler())
{
    m_texts["vantel.wx.preview.skip"] = "Skip to %time%";
    // With 50 put in for %volume%, the last percent sign remains: "Volume: 50%".
    m_texts["vantel.wx.preview.volume"] = "Volume: %volume%%";
    m_texts["vantel.wx.preview.buffering"] = "Buffering...";
    m_texts["vantel.wx.preview.menu.InfileEncodeProcessLabel"] = "Creating preview for: %ID%";
}

CApp::~CApp() = default;

wxString CApp::getText(const wxString& key) const
{
    // A find leaves the table unchanged for an unknown key, which keeps concurrent lookups
    // possible.
    const auto found = m_texts.find(key);
    return found == m_texts.end() ? wxString("untranslated!") : found->second;
}

void CApp::setFocusWindow(std::uintptr_t window)
{
    vantel::wx::handler::setFocusWindow(window);
}

} // namespace vantel::wx::preview
