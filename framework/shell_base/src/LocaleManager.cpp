/*
 * Switches the program's language and answers translation lookups. setLanguage empties the process
 * localizer, fills it from the best pack of each registered catalogue and, on request, sets up a
 * wx locale and catalogue to match. Lookups by English wording try the localizer under an "id:"
 * key first, then wx's catalogues, and finally fall back to the wording itself. Results are
 * returned as pointers into a cache, so caches are retired rather than destroyed at a switch.
 * Separate mutexes guard the language code, the cache and the wx objects, and no two of them are
 * held together here.
 */
#include "wxutil/LocaleManager.h"

#include "PackTranslationsLoader.h"
#include "orvo/Exceptions.h"
#include "orvo/Singleton.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <clocale>

namespace wxutil {

namespace {

// The custom wx language number under which every pack code is accepted.
constexpr int kCustomLanguage = 9999999;

bool lessByFrameworkOrder(const orvo::String& a, const orvo::String& b)
{
    return a->compareTo(b.get()) < 0;
}

std::string toUtf8(const orvo::String& text)
{
    return toWxString(text).utf8_string();
}

// Passes a pack's entries on to the process localizer and keeps a copy of
// the "id:" entries for wx's catalogue.
class CRecordingLocalizer : public orvo::CObject, public virtual orvo::IStringLocalizer {
public:
    // Both pointers are plain and not owned, so the target and the map must outlive the recorder.
    CRecordingLocalizer(orvo::IStringLocalizer* target, PackCatalogue* ids) : m_target(target), m_ids(ids) {}

    void clear() override { m_target->clear(); }
    void setFallback(orvo::IStringLocalizer* fallback) override { m_target->setFallback(fallback); }
    void setText(const orvo::String& key, const orvo::String& text) override
    {
        // An "id:" entry goes to both places: translateKey looks it up in the localizer with its
        // prefix, while wx's catalogue knows it by the bare English text, so "id:Open" is recorded
        // as "Open".
        m_target->setText(key, text);
        if (key->startsWithAt("id:", 0))
            (*m_ids)[toUtf8(key.substring(3))] = toUtf8(text);
    }
    orvo::String localize(const orvo::String& key, const orvo::String& defaultText) override
    {
        return m_target->localize(key, defaultText);
    }

private:
    orvo::IStringLocalizer* m_target;
    PackCatalogue* m_ids;
};

// "pt-br" -> "pt_BR".
wxString wxLanguageName(const wxString& code)
{
    wxString name = code;
    name.Replace("-", "_");
    const int separator = name.Find('_');
    // Everything behind the first separator is upper-cased, so "zh-hant-tw" becomes "zh_HANT_TW";
    // a code without a separator, such as "de", stays as it is.
    if (separator != wxNOT_FOUND)
        name = name.Left(static_cast<size_t>(separator) + 1) +
               name.Mid(static_cast<size_t>(separator) + 1).Upper();
    return name;
}

} // namespace

const char* const CLocaleManager::kPackDomain = "velmora-packs";

// Sends wx's lookups through this locale to the manager, so they find the pack texts before wx's
// own catalogues.
const wxString& CLocale::GetString(const wxString& text, const wxString& domain) const
{
    return halv::localeManager()->translateText(text, domain);
}

CLocaleManager::CLocaleManager()
    : m_locale(orvo::createObject<CLocale>()), m_cache(std::make_unique<Cache>(&lessByFrameworkOrder))
{
}

CLocaleManager::~CLocaleManager()
{
    std::lock_guard<std::mutex> wxLock(m_wxLock);
    m_locale = nullptr;
}

// Throws CCastError when the process localizer is of another class, so callers need no null check.
CMyStringLocalizer* CLocaleManager::getMyStringLocalizer() const
{
    orvo::IStringLocalizer* localizer = getStringLocalizer().get();
    auto* mine = orvo::dynamicCast<CMyStringLocalizer>(localizer);
    if (!mine)
        throw orvo::CCastError(localizer, typeid(CMyStringLocalizer));
    return mine;
}

orvo::String CLocaleManager::localize(const orvo::String& key, const orvo::String& defaultText)
{
    // The qualified name calls the base class's table lookup directly. CMyStringLocalizer's own
    // localize leads back to this manager, so a virtual call would recurse without end.
    return getMyStringLocalizer()->orvo::CStringLocalizer::localize(key, defaultText);
}

// A module already registered, compared without regard to case, keeps its first folder and prefix.
// The texts of a new catalogue arrive with the next setLanguage, since nothing is loaded here.
void CLocaleManager::addCatalogue(const wxString& folder, const wxString& prefix, const wxString& module)
{
    if (findPacks(module))
        return;
    m_packs.push_back(createLocalePacks(folder, prefix, module));
}

orvo::P<CLocalePacks> CLocaleManager::findPacks(const wxString& module) const
{
    for (const auto& packs : m_packs) {
        if (packs->getModuleName().CmpNoCase(module) == 0)
            return packs;
    }
    return nullptr;
}

wxString CLocaleManager::getLanguage() const
{
    std::lock_guard<std::mutex> lock(m_languageLock);
    return m_language;
}

// Returns whether some catalogue had a pack matching the code. Without initWxLocale the localizer
// and cache are switched, but wx's locale and catalogue stay as they were.
bool CLocaleManager::setLanguage(const wxString& code, bool initWxLocale)
{
    {
        std::lock_guard<std::mutex> lock(m_languageLock);
        m_language = code;
    }
    CMyStringLocalizer* localizer = getMyStringLocalizer();
    localizer->clear();
    {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        // Callers may still hold pointers that lookupCached gave them. Moving the old cache aside
        // keeps those strings alive, while the empty new one prevents texts of the previous
        // language from being found.
        m_retired.push_back(std::move(m_cache));
        m_cache = std::make_unique<Cache>(&lessByFrameworkOrder);
    }

    // Declared before the recorder, which points to it, and therefore destroyed after it.
    PackCatalogue ids;
    auto recorder = orvo::createObject<CRecordingLocalizer>(localizer, &ids);
    bool found = false;
    for (const auto& packs : m_packs) {
        const int best = packs->findBestPack(code);
        if (best >= 0) {
            packs->loadPack(best, recorder.get());
            found = true;
        }
    }
    if (!initWxLocale)
        return found;

    // An empty or unknown code falls back to wx's default language, and to US English if wx has no
    // entry for that either.
    const wxLanguageInfo* known = code.empty() ? nullptr : wxLocale::FindLanguageInfo(wxLanguageName(code));
    const wxLanguageInfo* base = wxLocale::GetLanguageInfo(known ? known->Language : wxLANGUAGE_DEFAULT);
    if (!base)
        base = wxLocale::GetLanguageInfo(wxLANGUAGE_ENGLISH_US);
    // A copy, because wx's own entry must keep its number. The canonical name is carried over and
    // later tells the loader which language it serves.
    wxLanguageInfo custom = *base;
    custom.Language = kCustomLanguage;

    std::lock_guard<std::mutex> wxLock(m_wxLock);
    // Destroying a wxLocale restores the locale that was active before it. The old one is
    // therefore released before its successor is set up; done later, it would undo the new
    // settings.
    m_locale = nullptr;
    // wx finds the first entry of a number: the one custom entry is updated
    // in place rather than added again at every switch.
    if (const wxLanguageInfo* existing = wxLocale::GetLanguageInfo(kCustomLanguage))
        *const_cast<wxLanguageInfo*>(existing) = custom;
    else
        wxLocale::AddLanguage(custom);
    m_locale = orvo::createObject<CLocale>();
    {
        wxLogNull quiet; // setlocale fails for locales the system has not generated
        // Init sets all locale categories, LC_NUMERIC included, so the reset to "C" has to come
        // after it.
        m_locale->Init(kCustomLanguage, wxLOCALE_LOAD_DEFAULT); // the encoding flag is gone in wx 3.2
    }
    // Numbers in files never depend on the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // wxTranslations takes ownership of the loader. It has to be in place before AddCatalog, which
    // asks it for the domain. ids can be moved away because loading through the recorder is
    // finished.
    if (wxTranslations* translations = wxTranslations::Get()) {
        translations->SetLoader(
            new CPackTranslationsLoader(kPackDomain, custom.CanonicalName, std::move(ids)));
        wxLogNull quiet;
        translations->AddCatalog(kPackDomain);
    }
    return found;
}

// Gives null for a null string. Otherwise the pointer stays usable after the lock is released,
// since entries are not erased and setLanguage keeps old caches.
const wxString* CLocaleManager::lookupCached(const orvo::String& text)
{
    if (text->isNull())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    auto it = m_cache->find(text);
    if (it == m_cache->end()) {
        const orvo::String copy = text.toUTF16();
        it = m_cache->emplace(copy, toWxString(copy)).first;
    }
    return &it->second;
}

const wxString* CLocaleManager::translateKey(const wxString& text, const wxString& domain)
{
    const orvo::String key = orvo::String("id:") + fromWxString(text);
    // The null default tells a missing entry apart from a translation that was found.
    const orvo::String found = localize(key, orvo::String(orvo::null));
    if (!found->isNull())
        return lookupCached(found);
    wxString result = text;
    {
        std::lock_guard<std::mutex> wxLock(m_wxLock);
        if (const wxTranslations* translations = wxTranslations::Get()) {
            // The string belongs to wx's catalogue, which setLanguage may replace, so it is copied
            // while the lock is held. The mutex is not recursive: code running under m_wxLock must
            // not come back here.
            if (const wxString* translated = translations->GetTranslatedString(text, domain))
                result = *translated;
        }
    }
    return lookupCached(fromWxString(result));
}

const wxString* CLocaleManager::translate(const char* text, const char* domain)
{
    if (!text)
        return nullptr;
    // Both arguments are read as Latin-1. A null domain becomes an empty one, with which wx
    // searches all loaded catalogues.
    return translateKey(toWxString(orvo::String::fromLatin1Text(text)),
                        domain ? toWxString(orvo::String::fromLatin1Text(domain)) : wxString());
}

const wxString& CLocaleManager::translateText(const wxString& text, const wxString& domain)
{
    // A missing translation still yields a string to refer to, because translateKey ends with the
    // text itself.
    return *translateKey(text, domain);
}

} // namespace wxutil

namespace halv {

orvo::P<wxutil::CLocaleManager> createLocaleManager()
{
    return orvo::createObject<wxutil::CLocaleManager>();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(wxutil::CLocaleManager, localeManager, &createLocaleManager)

} // namespace halv
