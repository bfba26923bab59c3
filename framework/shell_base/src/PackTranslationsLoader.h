#pragma once

// wx's translation requests served from the packs' "id:" entries: a loader
// that builds one in-memory catalogue of them for its own domain and hands
// every other domain to wx's file loader.

#include <wx/translation.h>

#include <map>
#include <string>

namespace wxutil {

// English text -> translation, both UTF-8.
using PackCatalogue = std::map<std::string, std::string>;

// A GNU message-catalogue (.mo) image of the entries, UTF-8 declared.
std::string buildMessageCatalogueImage(const PackCatalogue& entries);

class CPackTranslationsLoader : public wxFileTranslationsLoader {
public:
    // language: wx's name of the language in force ("de_DE").
    CPackTranslationsLoader(const wxString& domain, const wxString& language, PackCatalogue entries);

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override;
    wxArrayString GetAvailableTranslations(const wxString& domain) const override;

private:
    wxString m_domain;
    wxString m_language;
    PackCatalogue m_entries;
};

} // namespace wxutil
