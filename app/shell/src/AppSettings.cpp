/*
 * Loads the application settings from a registry key of the current user and saves them back.
 * Reader and Writer wrap the key and convert between its integer or text values and the fields, so
 * each value name and its scaling must match in load and save. Aspect ratio and language are
 * handed to an owner object during load, and save asks the owner for the aspect ratio. Portal
 * logins are kept in a map and stored as two values per portal, with the password sealed for the
 * current Windows user. Failed writes do not stop a save; they are counted and reported at its
 * end.
 */
#include "halv/AppSettings.h"

#include "winapi/RegistryKey.h"
#include "winapi/crypt32.h"
#include "winapi/kernel32.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace halv {

namespace {

using winapi::BYTE;
using winapi::DWORD;
using winapi::LONG;

// Save builds names such as "halv.portaldata.abc.username" from this prefix, and load recognises
// logins by it and cuts the portal out again, so changing it orphans the stored logins.
const char16_t kPortalPrefix[] = u"halv.portaldata.";

// "halv.portaldata." + portal + suffix.
std::u16string portalValueName(std::u16string_view portal, std::u16string_view suffix)
{
    std::u16string name(kPortalPrefix);
    name.append(portal);
    name.append(suffix);
    return name;
}

// Truncation toward zero into the 32-bit range. A product such as
// 2.3 x 100 = 229.99999999999997 is taken as the whole number it stands for,
// so a value read back and saved again does not shrink by one unit each time.
std::int32_t wholePart(double value)
{
    // NaN compares false with everything, so it would slip through the range checks below into an
    // undefined cast.
    if (std::isnan(value))
        return 0;
    const double nearest = std::round(value);
    // The tolerance catches floating-point noise only; 2.7 is 0.3 away from 3 and is still cut to
    // 2.
    if (std::fabs(value - nearest) < 1e-6)
        value = nearest;
    value = std::trunc(value);
    // Values beyond the range are held at its ends before the cast, since casting them would be
    // undefined.
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

wxString keyName(const char* root, const wxString& keyPath)
{
    return wxString::Format("%s\\%s", root, keyPath);
}

// Only names the key. Save has to call create before writing, while load and loadDefaultLanguage
// ask whether it exists.
winapi::RegistryKey openKey(const char* root, const wxString& keyPath)
{
    return winapi::RegistryKey::fromName(wxutil::toUtf16(keyName(root, keyPath)));
}

// Typed reads for load. The converting methods go through a local variable and assign the field
// only after a successful query, so a missing value leaves the earlier setting in place. The key
// is held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(winapi::RegistryKey& key) : m_key(key) {}

    bool number(const char16_t* name, std::int32_t& value) const { return m_key.queryValue(name, value); }
    bool text(std::u16string_view name, wxString& value) const
    {
        std::u16string read;
        if (!m_key.queryValue(name, read))
            return false;
        value = wxutil::fromUtf16(read);
        return true;
    }
    void seconds(const char16_t* name, double& field) const
    {
        std::int32_t value = 0;
        if (number(name, value))
            field = value;
    }
    void hundredths(const char16_t* name, double& field) const
    {
        std::int32_t value = 0;
        // Fixed point with two decimals: a stored 250 is read as 2.5. Save multiplies the same
        // fields by 100.
        if (number(name, value))
            field = value / 100.0;
    }
    void flag(const char16_t* name, bool& field) const
    {
        std::int32_t value = 0;
        if (number(name, value))
            field = value != 0;
    }
    void integer(const char16_t* name, std::int32_t& field) const { number(name, field); }
    void string(const char16_t* name, wxString& field) const { text(name, field); }
    void folder(const char16_t* name, wxFileName& field) const
    {
        wxString path;
        if (!text(name, path))
            return;
        wxFileName cleaned;
        // A path that fails the check is replaced by the home directory, whereas a missing value
        // leaves the field alone. The cleaned form is not used; the field takes the path as
        // stored.
        if (wxutil::isValidFileName(path, cleaned))
            field = wxFileName::DirName(path);
        else
            field = wxFileName::DirName(wxGetHomeDir());
    }

private:
    winapi::RegistryKey& m_key;
};

// Counts failed writes and reports them once.
class Writer {
public:
    Writer(winapi::RegistryKey& key, wxString keyName) : m_key(key), m_keyName(std::move(keyName)) {}
    // Runs when the writer goes out of scope, after the last write, so one message covers a whole
    // save: the number of failures plus the name and error of the first.
    ~Writer()
    {
        if (m_failures > 0)
            std::fprintf(stderr,
                         "velmora: %d settings value(s) could not be written to %s (first: %s, error %ld)\n",
                         m_failures, m_keyName.utf8_str().data(), m_firstName.utf8_str().data(),
                         static_cast<long>(m_firstError));
    }
    // A copy would carry the failure count along and print the same report a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void check(bool done, std::u16string_view name)
    {
        if (done)
            return;
        // The error is fetched at once, and only for the first failure, because later calls on the
        // key may replace it.
        if (m_failures++ == 0) {
            m_firstName = wxutil::fromUtf16(name);
            m_firstError = m_key.lastError();
        }
    }
    void number(const char16_t* name, std::int32_t value) { check(m_key.setValue(name, value), name); }
    void flag(const char16_t* name, bool value) { number(name, value ? 1 : 0); }
    void text(std::u16string_view name, const wxString& value)
    {
        check(m_key.setValue(name, wxutil::toUtf16(value)), name);
    }
    void folder(const char16_t* name, const wxFileName& value) { text(name, value.GetFullPath()); }
    void binary(std::u16string_view name, const std::vector<BYTE>& value)
    {
        check(m_key.setValue(name, value), name);
    }
    void remove(std::u16string_view name)
    {
        // A value that does not exist is already gone, so it is skipped and cannot add to the
        // failure count.
        if (m_key.valueType(name) != winapi::REG_NONE)
            check(m_key.deleteValue(name), name);
    }
    // For failures that do not come from the registry key, such as sealing a password; the caller
    // supplies the error code because the key's lastError knows nothing of them.
    void fail(std::u16string_view name, LONG error)
    {
        if (m_failures++ == 0) {
            m_firstName = wxutil::fromUtf16(name);
            m_firstError = error;
        }
    }

private:
    winapi::RegistryKey& m_key;
    wxString m_keyName;
    int m_failures = 0;
    wxString m_firstName;
    LONG m_firstError = 0;
};

// The password's UTF-16 text sealed for the current user; false when the
// protection service fails.
bool protectPassword(const wxString& password, std::vector<BYTE>& sealed)
{
    std::u16string text = wxutil::toUtf16(password);
    // The size is in bytes and leaves out the terminator: 8 UTF-16 units make 16 bytes. The reader
    // derives the length from the size in the same way.
    winapi::DATA_BLOB in{static_cast<DWORD>(text.size() * sizeof(char16_t)),
                         reinterpret_cast<BYTE*>(text.data())};
    winapi::DATA_BLOB out{0, nullptr};
    // The flag rules out any prompt; where one would be needed, the call fails instead.
    const bool done = winapi::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                               winapi::CRYPTPROTECT_UI_FORBIDDEN, &out);
    // The plain copy does not outlive the call.
    std::fill(text.begin(), text.end(), u'\0');
    if (!done)
        return false;
    // The system allocated this buffer, so its bytes are copied out before LocalFree releases it.
    sealed.assign(out.pbData, out.pbData + out.cbData);
    winapi::LocalFree(out.pbData);
    return true;
}

// Reverses protectPassword. The sealed bytes come by value because the blob needs a non-const
// pointer. The password is assigned only when the result is true.
bool unprotectPassword(std::vector<BYTE> sealed, wxString& password)
{
    winapi::DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
    winapi::DATA_BLOB out{0, nullptr};
    if (!winapi::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                    winapi::CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    // An odd number of bytes cannot be UTF-16 text and is refused. The buffer is still zeroed and
    // released in that case, which is why the return waits until the end.
    const bool whole = out.cbData % sizeof(char16_t) == 0;
    if (whole)
        password = wxutil::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(out.pbData),
                                                         out.cbData / sizeof(char16_t)));
    std::fill(out.pbData, out.pbData + out.cbData, BYTE(0));
    winapi::LocalFree(out.pbData);
    return whole;
}

// The stored password: a protected REG_BINARY value, or a plain REG_SZ of an
// earlier store, which is replaced by its protected form right away.
bool readPassword(winapi::RegistryKey& key, const std::u16string& name, wxString& password)
{
    // The registry type tells the two forms apart; a missing value or one of another type means
    // there is no password.
    const DWORD type = key.valueType(name);
    if (type == winapi::REG_BINARY) {
        std::vector<BYTE> sealed;
        return key.queryValue(name, sealed) && unprotectPassword(std::move(sealed), password);
    }
    if (type != winapi::REG_SZ && type != winapi::REG_EXPAND_SZ)
        return false;
    std::u16string plain;
    if (!key.queryValue(name, plain))
        return false;
    password = wxutil::fromUtf16(plain);
    std::fill(plain.begin(), plain.end(), u'\0');
    std::vector<BYTE> sealed;
    // A failed rewrite is only reported. The password has been read by then, so the login still
    // loads.
    if (!protectPassword(password, sealed) || !key.setValue(name, sealed))
        std::fprintf(stderr,
                     "velmora: a plain stored password could not be replaced by its protected form\n");
    return true;
}

} // namespace

CPortalLoginData::CPortalLoginData(const wxString& user, const wxString& pass)
    : userName(user), password(pass)
{
}
CPortalLoginData::CPortalLoginData(const CPortalLoginData& other) = default;
CPortalLoginData& CPortalLoginData::operator=(const CPortalLoginData& other) = default;
CPortalLoginData::~CPortalLoginData() = default;

// Accepts ASCII letters, digits and hyphens, so "pt-BR" passes, while "en_US", an empty code or
// one with path characters does not. Both language sources used by load go through this check.
bool isSafeLanguageCode(const wxString& code)
{
    if (code.empty())
        return false;
    for (const wxUniChar c : code) {
        const wxUniChar::value_type v = c.GetValue();
        const bool ok =
            (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9') || v == '-';
        if (!ok)
            return false;
    }
    return true;
}

CAppSettings::CAppSettings() : m_lastEncodedFileSaveDir(wxFileName::DirName(wxGetHomeDir())) {}

wxString CAppSettings::getDefaultFormatKey()
{
    return "halv.profile.format.wmv";
}

// The list is stored as one text separated by ";", and splitRandomPlugins cuts at that character,
// so a name must not contain it. An empty list becomes an empty text and comes back as an empty
// list.
wxString CAppSettings::joinRandomPlugins(const wxArrayString& names)
{
    wxString joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            joined += ";";
        joined += names[i];
    }
    return joined;
}

wxArrayString CAppSettings::splitRandomPlugins(const wxString& text)
{
    wxArrayString names;
    wxStringTokenizer tokenizer(text, ";");
    while (tokenizer.HasMoreTokens())
        names.Add(tokenizer.GetNextToken());
    return names;
}

// Adds the login or replaces the portal's earlier one, in memory only; the registry follows at the
// next save. An empty user name or password makes that save delete the stored pair, so a login is
// cleared by setting it empty.
void CAppSettings::setPortalLoginData(const wxString& portal, const wxString& userName,
                                      const wxString& password)
{
    m_portalLogins.insert_or_assign(portal, CPortalLoginData(userName, password));
}

void CAppSettings::load(const wxString& keyPath, IAppSettingsOwner& owner)
{
    // These three are reset before the early returns, so they hold even when the key is missing or
    // empty. The other fields then keep their current contents, and so do the logins.
    m_globalPictureDuration = 30;
    m_globalFadeInOutDuration = 1;
    m_displaySafeZone = false;

    winapi::RegistryKey key = openKey("HKEY_CURRENT_USER", keyPath);
    // Queries open the key lazily for reading; rewriting a plain password
    // reopens it for writing.
    if (!key.exists())
        return;
    // The names are copied up front, so the login loop below is not disturbed when readPassword
    // rewrites a value of the same key.
    const std::vector<std::u16string> names = key.valueNames();
    if (names.empty())
        return;
    const Reader read(key);

    read.seconds(u"halv.globalpictureduration", m_globalPictureDuration);
    read.seconds(u"halv.globalelementduration", m_globalElementDuration);
    read.seconds(u"halv.globalfadeinoutduration", m_globalFadeInOutDuration);
    read.flag(u"halv.displaysafezone", m_displaySafeZone);
    read.flag(u"halv.lastfadeinout", m_lastFadeInOut);
    read.flag(u"halv.lastkenburns", m_lastKenBurns);
    wxString plugins;
    if (read.text(u"halv.lastrandomplugins", plugins))
        m_lastRandomPlugins = splitRandomPlugins(plugins);
    read.hundredths(u"halv.singlepictureduration", m_singlePictureDuration);
    read.hundredths(u"halv.singletransitionduration", m_singleTransitionDuration);
    read.integer(u"halv.lastsashposition", m_lastSashPosition);
    read.flag(u"halv.hardwaresupport", m_hardwareSupport);
    std::int32_t aspect = 0;
    // Anything other than 1 is turned into 2, so the owner receives one of these two numbers
    // whatever is stored.
    if (read.number(u"halv.aspectratio", aspect))
        owner.setAspectRatio(aspect == 1 ? 1 : 2);
    std::int32_t quality = 0;
    // Clamped to 0 to 100: a stored 250 becomes 100 and -5 becomes 0.
    if (read.number(u"halv.lastqualitysliderposition", quality))
        m_lastQualitySliderPosition = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    read.folder(u"halv.lastencodedfilesavedir", m_lastEncodedFileSaveDir);
    read.folder(u"halv.lastloadprojectpath", m_lastProjectFolder);
    read.folder(u"halv.lastloadmusicpath", m_lastMusicFolder);
    read.folder(u"halv.lastaddfilepath", m_lastAddFileFolder);
    wxString language;
    // A missing or rejected code falls back to the machine-wide default. If that gives nothing
    // either, the owner's language stays as it is.
    if (read.text(u"halv.language", language) && isSafeLanguageCode(language))
        owner.setLanguage(language);
    else
        loadDefaultLanguage(keyPath, owner);
    read.string(u"halv.lastdisctitle", m_lastDiscTitle);
    read.flag(u"halv.lastaddmenustate", m_lastAddMenuState);
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The size is taken over only when both halves can be read, so a stored x is never combined
    // with a default y. The position below follows the same rule.
    if (read.number(u"halv.lastwindowsize.x", x) && read.number(u"halv.lastwindowsize.y", y))
        m_lastWindowSize = wxSize(x, y);
    if (read.number(u"halv.lastwindowposition.x", x) && read.number(u"halv.lastwindowposition.y", y))
        m_lastWindowPosition = wxPoint(x, y);
    read.flag(u"halv.windowmaximized", m_windowMaximized);
    read.integer(u"halv.lastdriveindex", m_lastDriveIndex);
    read.string(u"halv.lastselectedprofile", m_lastSelectedProfile);
    read.string(u"halv.lastselectedformat", m_lastSelectedFormat);
    read.integer(u"halv.autosaveinterval", m_autosaveInterval);
    read.hundredths(u"halv.lastaverageuploadspeed", m_lastAverageUploadSpeed);

    // The map is rebuilt from the registry, so logins that were set but not saved are dropped
    // here.
    m_portalLogins.clear();
    const std::u16string_view prefix(kPortalPrefix);
    for (const std::u16string& name : names) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The portal name ends at the next dot: "halv.portaldata.abc.password" yields "abc". A
        // complete login is met twice, once per value, and the second pass just assigns the same
        // entry again.
        const std::size_t end = name.find(u'.', prefix.size());
        const std::u16string portal = name.substr(
            prefix.size(), end == std::u16string::npos ? std::u16string::npos : end - prefix.size());
        const std::u16string userNameValue = portalValueName(portal, u".username");
        const std::u16string passwordValue = portalValueName(portal, u".password");
        wxString userName;
        wxString password;
        // A login needs both halves; with the user name or the password unreadable, the portal is
        // left out of the map.
        if (read.text(userNameValue, userName) && readPassword(key, passwordValue, password))
            m_portalLogins.insert_or_assign(wxutil::fromUtf16(portal), CPortalLoginData(userName, password));
    }
}

// Reads the default language from the same key path under HKEY_LOCAL_MACHINE. The owner is changed
// only when the result is true.
bool CAppSettings::loadDefaultLanguage(const wxString& keyPath, IAppSettingsOwner& owner)
{
    winapi::RegistryKey key = openKey("HKEY_LOCAL_MACHINE", keyPath);
    if (!key.exists() || key.valueNames().empty())
        return false;
    std::u16string code;
    if (!key.queryValue(u"defaultLangID", code))
        return false;
    const wxString language = wxutil::fromUtf16(code);
    if (!isSafeLanguageCode(language))
        return false;
    owner.setLanguage(language);
    return true;
}

void CAppSettings::save(const wxString& keyPath, const IAppSettingsOwner& owner) const
{
    winapi::RegistryKey key = openKey("HKEY_CURRENT_USER", keyPath);
    const wxString name = keyName("HKEY_CURRENT_USER", keyPath);
    // Without the key no value could be written, so one message is printed here instead of a
    // failure for each value.
    if (!key.create()) {
        std::fprintf(stderr, "velmora: the settings key %s could not be created (error %ld)\n",
                     name.utf8_str().data(), static_cast<long>(key.lastError()));
        return;
    }
    // Declared after the key, so it is destroyed first and its reference stays valid to the end.
    Writer write(key, name);
    // Stored as whole units: 2.7 is saved as 2, and load returns 2. The fields that keep two
    // decimals are multiplied by 100 further down.
    write.number(u"halv.globalpictureduration", wholePart(m_globalPictureDuration));
    write.number(u"halv.globalelementduration", wholePart(m_globalElementDuration));
    write.number(u"halv.globalfadeinoutduration", wholePart(m_globalFadeInOutDuration));
    write.flag(u"halv.displaysafezone", m_displaySafeZone);
    write.folder(u"halv.lastencodedfilesavedir", m_lastEncodedFileSaveDir);
    write.text(u"halv.language", m_language);
    write.number(u"halv.aspectratio", owner.getAspectRatio());
    write.number(u"halv.lastqualitysliderposition", m_lastQualitySliderPosition);
    write.number(u"halv.lastwindowsize.x", m_lastWindowSize.x);
    write.number(u"halv.lastwindowsize.y", m_lastWindowSize.y);
    write.number(u"halv.lastwindowposition.x", m_lastWindowPosition.x);
    write.number(u"halv.lastwindowposition.y", m_lastWindowPosition.y);
    write.flag(u"halv.windowmaximized", m_windowMaximized);
    write.number(u"halv.lastdriveindex", m_lastDriveIndex);
    write.text(u"halv.lastselectedprofile", m_lastSelectedProfile);
    write.text(u"halv.lastselectedformat", m_lastSelectedFormat);
    write.number(u"halv.autosaveinterval", m_autosaveInterval);
    write.folder(u"halv.lastloadprojectpath", m_lastProjectFolder);
    write.folder(u"halv.lastloadmusicpath", m_lastMusicFolder);
    write.folder(u"halv.lastaddfilepath", m_lastAddFileFolder);
    write.text(u"halv.lastdisctitle", m_lastDiscTitle);
    write.flag(u"halv.lastaddmenustate", m_lastAddMenuState);
    write.flag(u"halv.hardwaresupport", m_hardwareSupport);
    write.flag(u"halv.lastfadeinout", m_lastFadeInOut);
    write.flag(u"halv.lastkenburns", m_lastKenBurns);
    write.number(u"halv.lastsashposition", m_lastSashPosition);
    // Two decimals are kept: 2.3 is stored as 230 and read back as 2.3. A product too large for 32
    // bits is held at the maximum.
    write.number(u"halv.lastaverageuploadspeed", wholePart(m_lastAverageUploadSpeed * 100));
    write.number(u"halv.singlepictureduration", wholePart(m_singlePictureDuration * 100));
    write.number(u"halv.singletransitionduration", wholePart(m_singleTransitionDuration * 100));
    write.text(u"halv.lastrandomplugins", joinRandomPlugins(m_lastRandomPlugins));

    for (const auto& [portal, login] : m_portalLogins) {
        const std::u16string userName = portalValueName(wxutil::toUtf16(portal), u".username");
        const std::u16string password = portalValueName(wxutil::toUtf16(portal), u".password");
        if (login.userName.empty() || login.password.empty()) {
            // A cleared login: nothing of it stays behind.
            write.remove(userName);
            write.remove(password);
            continue;
        }
        std::vector<BYTE> sealed;
        // Sealing comes before either value is written, so a failure leaves the stored pair as it
        // was, not a new user name beside an old password. The loop then goes on with the next
        // portal.
        if (!protectPassword(login.password, sealed)) {
            write.fail(password, static_cast<LONG>(winapi::GetLastError()));
            continue;
        }
        write.text(userName, login.userName);
        write.binary(password, sealed);
    }
}

} // namespace halv
