#pragma once

// The language switch: language packs of the registered modules are loaded
// into the process localizer, and wx's own texts (stock labels, XRC labels,
// _()) are served from the packs' "id:" entries before wx's catalogues.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"
#include "wxutil/LanguageInfo.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace wxutil {

class CMyStringLocalizer;

// wx's locale in force. wxLocale::GetString is not virtual in wx 3.2, so wx
// itself never calls this one; the program's own callers do.
class CLocale : public wxLocale, public virtual orvo::CObject {
public:
    const wxString& GetString(const wxString& text, const wxString& domain = wxEmptyString) const;
};

class CLocaleManager : public orvo::CObject {
public:
    // The wx catalogue domain made from the packs' "id:" entries.
    static const char* const kPackDomain;

    CLocaleManager();
    ~CLocaleManager() override;

    // The process localizer's table text of the key, or the default; an
    // empty table text stays empty.
    orvo::String localize(const orvo::String& key, const orvo::String& defaultText);

    // Registers a module's packs ("prefix*.kvoLang" in the folder); a module
    // registered before (compared without regard to case) keeps its list.
    void addCatalogue(const wxString& folder, const wxString& prefix, const wxString& module);
    orvo::P<CLocalePacks> findPacks(const wxString& module) const;

    // Loads each module's best pack for the code, in registration order (a
    // later module's text of a key wins), and with initWxLocale sets wx's
    // locale to the code's language (wx's default language when wx does not
    // know it). LC_NUMERIC is "C" afterwards. true when a module had a pack.
    // GUI thread.
    bool setLanguage(const wxString& code, bool initWxLocale);
    wxString getLanguage() const;
    // The wx locale in force; GUI thread.
    const CLocale* getLocale() const { return m_locale.get(); }

    // The translation of an English text: the pack text of "id:" + text,
    // else wx's catalogues of the domain (null or empty: every domain), else
    // the text. The pointer stays valid until the process ends; the same text
    // gives the same pointer until the next language switch. Null text gives
    // null. Any thread.
    const wxString* translate(const char* text, const char* domain);
    const wxString& translateText(const wxString& text, const wxString& domain);

private:
    using Cache = std::map<orvo::String, wxString, bool (*)(const orvo::String&, const orvo::String&)>;

    CMyStringLocalizer* getMyStringLocalizer() const;
    const wxString* translateKey(const wxString& text, const wxString& domain);
    const wxString* lookupCached(const orvo::String& text);

    std::vector<orvo::P<CLocalePacks>> m_packs;
    orvo::P<CLocale> m_locale;
    wxString m_language;
    mutable std::mutex m_languageLock;

    // Texts handed out. A switch retires the cache instead of freeing it, so
    // a pointer another thread still holds stays valid.
    std::unique_ptr<Cache> m_cache;
    std::vector<std::unique_ptr<Cache>> m_retired;
    std::mutex m_cacheLock;
    // Held while wx's catalogues are read or replaced: wx's lookups are not
    // safe from several threads at once.
    std::mutex m_wxLock;
};

} // namespace wxutil

namespace halv {

// The process's locale manager, made on first use.
const orvo::P<wxutil::CLocaleManager>& localeManager();
orvo::P<wxutil::CLocaleManager> createLocaleManager();

} // namespace halv
