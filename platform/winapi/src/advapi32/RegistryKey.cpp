/*
 * Wraps one registry key as an object named by a root and a path, on top of the Reg* calls.
 * Reading and writing go through ensureOpen, which opens the handle when it is first needed, so an
 * explicit open() is optional for an existing key. Result codes pass through fail(), which records
 * them in m_lastError. Typed reads share query(), which sizes the buffer, and typed writes share
 * set().
 */
#include "winapi/RegistryKey.h"

#include <cstring>
#include <utility>

namespace winapi {
namespace {

struct RootName {
    HKEY root;
    std::u16string_view name;
    std::u16string_view shortName;
};

// The table is built on first use, so it also works for calls made during static initialisation.
const RootName* roots()
{
    static const RootName table[] = {
        {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
        {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    };
    return table;
}
// Must match the number of rows in the table of roots().
constexpr int RootCount = 2;

bool equalNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Gives the name at `index` of a key's values or sub-keys.
using NextName = LONG (*)(HKEY key, DWORD index, LPWSTR name, LPDWORD length);

// The names `next` hands out for `key`, starting with room for `longest`
// characters. `error` gets the code that ended the list (ERROR_SUCCESS past the
// last name).
std::vector<std::u16string> listNames(HKEY key, DWORD longest, NextName next, LONG& error)
{
    std::vector<std::u16string> names;
    // One unit more than the longest name, for the terminator: longest 3 gives a buffer of 4.
    std::u16string buffer(longest + 1, u'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = next(key, index, buffer.data(), &length);
        if (rc == static_cast<LONG>(ERROR_MORE_DATA)) { // a longer name appeared meanwhile
            // The length is left unchanged on ERROR_MORE_DATA, so the needed size is unknown and
            // the buffer doubles. The index steps back so that the loop's ++index asks for the
            // same entry again; at index 0 the unsigned wrap-around cancels out.
            buffer.resize(buffer.size() * 2);
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS) {
            // Running out of items is the normal end; another code is handed on, with the names
            // collected so far still returned.
            error = rc == static_cast<LONG>(ERROR_NO_MORE_ITEMS) ? static_cast<LONG>(ERROR_SUCCESS) : rc;
            break;
        }
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

LONG nextValueName(HKEY key, DWORD index, LPWSTR name, LPDWORD length)
{
    return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

LONG nextSubKeyName(HKEY key, DWORD index, LPWSTR name, LPDWORD length)
{
    return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

RegistryKey::RegistryKey(HKEY root, std::u16string path) : m_root(root), m_path(std::move(path)) {}

// Splits at the first backslash and accepts the long or short root name in either case:
// "hkcu\Software\App" becomes HKEY_CURRENT_USER with the path "Software\App". Without a backslash
// the whole text is the root and the path is empty; an unknown root gives a default-constructed
// key.
RegistryKey RegistryKey::fromName(std::u16string_view name)
{
    std::size_t slash = name.find(u'\\');
    std::u16string_view rootName = name.substr(0, slash);
    std::u16string path =
        slash == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(slash + 1));
    for (int i = 0; i < RootCount; ++i)
        if (equalNoCase(rootName, roots()[i].name) || equalNoCase(rootName, roots()[i].shortName))
            return RegistryKey(roots()[i].root, std::move(path));
    return RegistryKey();
}

RegistryKey::~RegistryKey()
{
    close();
}

// Takes over the handle. The source loses its root as well, so its destructor closes nothing and a
// later open() on it fails with ERROR_INVALID_HANDLE instead of using the moved-from path.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : m_root(other.m_root), m_path(std::move(other.m_path)), m_key(other.m_key), m_mode(other.m_mode),
      m_explicit(other.m_explicit), m_lastError(other.m_lastError)
{
    other.m_root = nullptr;
    other.m_key = nullptr;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    if (this != &other) {
        // Our own handle must go first, or it would be overwritten and leak.
        close();
        m_root = std::exchange(other.m_root, nullptr);
        m_path = std::move(other.m_path);
        m_key = std::exchange(other.m_key, nullptr);
        m_mode = other.m_mode;
        m_explicit = other.m_explicit;
        m_lastError = other.m_lastError;
    }
    return *this;
}

std::u16string RegistryKey::name() const
{
    std::u16string full;
    for (int i = 0; i < RootCount; ++i)
        if (roots()[i].root == m_root)
            full = roots()[i].name;
    if (!m_path.empty())
        full += u"\\" + m_path;
    return full;
}

// Despite the name it returns true for ERROR_SUCCESS, so callers can write `return fail(rc)` or
// `if (!fail(rc))`. It also overwrites the code of the previous call.
bool RegistryKey::fail(LONG code) const
{
    m_lastError = code;
    return code == ERROR_SUCCESS;
}

// Drops the current handle first, so after a failure the key is closed even if it was open before.
// A key opened here counts as explicit, and ensureOpen then leaves its access alone: writing
// through one opened for reading ends in ERROR_ACCESS_DENIED.
bool RegistryKey::open(Mode mode)
{
    close();
    if (!m_root)
        return fail(static_cast<LONG>(ERROR_INVALID_HANDLE));
    REGSAM access = mode == Mode::Write ? KEY_ALL_ACCESS : KEY_READ;
    if (!fail(RegOpenKeyExW(m_root, m_path.c_str(), 0, access, &m_key)))
        return false;
    m_mode = mode;
    m_explicit = true;
    return true;
}

bool RegistryKey::create()
{
    close();
    if (!m_root)
        return fail(static_cast<LONG>(ERROR_INVALID_HANDLE));
    if (!fail(RegCreateKeyExW(m_root, m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &m_key, nullptr)))
        return false;
    m_mode = Mode::Write;
    m_explicit = true;
    return true;
}

// Root, path and last error stay, so the key can be opened again, by open() or on demand.
void RegistryKey::close()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

// Probes with a handle of its own, so m_key and its mode are not disturbed.
bool RegistryKey::exists() const
{
    if (!m_root)
        return fail(static_cast<LONG>(ERROR_INVALID_HANDLE));
    HKEY probe = nullptr;
    if (!fail(RegOpenKeyExW(m_root, m_path.c_str(), 0, KEY_QUERY_VALUE, &probe)))
        return false;
    RegCloseKey(probe);
    return true;
}

bool RegistryKey::ensureOpen(Mode mode) const
{
    // A key opened on demand for reading is reopened for writing; one opened
    // explicitly keeps the access it was opened with.
    if (m_key && (m_explicit || m_mode == Mode::Write || mode == Mode::Read))
        return true;
    // Reading methods are const but may have to open the key, hence the cast. open() marks the key
    // as explicit, so the flag is cleared afterwards; otherwise a later write could not upgrade
    // the access. A missing key is not created here, so writing to it needs create() first.
    auto* self = const_cast<RegistryKey*>(this);
    bool opened = self->open(mode);
    m_explicit = false;
    return opened;
}

// Reads in rounds until the buffer fits. For a 12-byte value with `data` empty, the first round
// passes no buffer and gets size 12, and the second copies the bytes. An empty value ends in the
// first round, because size is 0.
bool RegistryKey::query(std::u16string_view name, DWORD& type, std::vector<BYTE>& data) const
{
    if (!ensureOpen(Mode::Read))
        return false;
    const std::u16string valueName(name);
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        LONG rc = RegQueryValueExW(m_key, valueName.c_str(), nullptr, &type,
                                   data.empty() ? nullptr : data.data(), &size);
        if (rc == ERROR_SUCCESS && (!data.empty() || size == 0)) {
            // The value may have shrunk since its size was asked, so the excess is cut off.
            data.resize(size);
            return fail(rc);
        }
        if (rc != ERROR_SUCCESS && rc != static_cast<LONG>(ERROR_MORE_DATA))
            return fail(rc);
        data.resize(size); // asked for the size, or it grew meanwhile
    }
}

bool RegistryKey::set(std::u16string_view name, DWORD type, const void* data, std::size_t size)
{
    if (!ensureOpen(Mode::Write))
        return false;
    // The API takes a DWORD size; a larger one would be truncated by the cast.
    if (size > 0xFFFFFFFFu)
        return fail(static_cast<LONG>(ERROR_INVALID_PARAMETER));
    const std::u16string valueName(name);
    return fail(RegSetValueExW(m_key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(size)));
}

bool RegistryKey::hasValue(std::u16string_view name) const
{
    if (!ensureOpen(Mode::Read))
        return false;
    const std::u16string valueName(name);
    return fail(RegQueryValueExW(m_key, valueName.c_str(), nullptr, nullptr, nullptr, nullptr));
}

// The name may hold several levels; an empty one opens the key itself and so answers true.
bool RegistryKey::hasSubKey(std::u16string_view name) const
{
    if (!ensureOpen(Mode::Read))
        return false;
    const std::u16string subKey(name);
    HKEY probe = nullptr;
    if (!fail(RegOpenKeyExW(m_key, subKey.c_str(), 0, KEY_QUERY_VALUE, &probe)))
        return false;
    RegCloseKey(probe);
    return true;
}

// REG_NONE is also the answer on failure; the last error tells that from a value stored with this
// type.
DWORD RegistryKey::valueType(std::u16string_view name) const
{
    if (!ensureOpen(Mode::Read))
        return REG_NONE;
    const std::u16string valueName(name);
    DWORD type = REG_NONE;
    if (!fail(RegQueryValueExW(m_key, valueName.c_str(), nullptr, &type, nullptr, nullptr)))
        return REG_NONE;
    return type;
}

bool RegistryKey::queryValue(std::u16string_view name, std::u16string& value) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!query(name, type, data))
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return fail(static_cast<LONG>(ERROR_INVALID_PARAMETER));
    // An odd last byte is ignored and the text ends at the first null: the 6 bytes of "ab" with
    // its terminator give 3 units, then 2. Data without a terminator is taken whole.
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data.data(), text.size() * 2);
    if (auto end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    value = std::move(text);
    return true;
}

bool RegistryKey::queryValue(std::u16string_view name, std::int32_t& value) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!query(name, type, data))
        return false;
    if (type != REG_DWORD || data.size() != 4)
        return fail(static_cast<LONG>(ERROR_INVALID_PARAMETER));
    std::memcpy(&value, data.data(), 4);
    return true;
}

bool RegistryKey::queryValue(std::u16string_view name, std::int64_t& value) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!query(name, type, data))
        return false;
    // Widens with the sign: the bytes FF FF FF FF give -1, as in the 32-bit overload, not
    // 4294967295.
    if (type == REG_DWORD && data.size() == 4) {
        std::int32_t narrow;
        std::memcpy(&narrow, data.data(), 4);
        value = narrow;
        return true;
    }
    if (type != REG_QWORD || data.size() != 8)
        return fail(static_cast<LONG>(ERROR_INVALID_PARAMETER));
    std::memcpy(&value, data.data(), 8);
    return true;
}

bool RegistryKey::queryValue(std::u16string_view name, std::vector<BYTE>& value) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!query(name, type, data))
        return false;
    value = std::move(data);
    return true;
}

bool RegistryKey::setValue(std::u16string_view name, std::u16string_view value)
{
    std::u16string text(value); // stored with its terminator
    return set(name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

bool RegistryKey::setValue(std::u16string_view name, std::int32_t value)
{
    return set(name, REG_DWORD, &value, sizeof value);
}

bool RegistryKey::setValue(std::u16string_view name, std::int64_t value)
{
    return set(name, REG_QWORD, &value, sizeof value);
}

bool RegistryKey::setValue(std::u16string_view name, const std::vector<BYTE>& value)
{
    return set(name, REG_BINARY, value.data(), value.size());
}

bool RegistryKey::deleteValue(std::u16string_view name)
{
    if (!ensureOpen(Mode::Write))
        return false;
    const std::u16string valueName(name);
    return fail(RegDeleteValueW(m_key, valueName.c_str()));
}

// Deletes the key with its sub-keys through root and path, not through m_key, which is closed
// first and stays closed whatever the outcome.
bool RegistryKey::deleteSelf()
{
    close();
    if (!m_root)
        return fail(static_cast<LONG>(ERROR_INVALID_HANDLE));
    if (m_path.empty())
        return fail(static_cast<LONG>(ERROR_ACCESS_DENIED)); // never a whole root
    return fail(SHDeleteKeyW(m_root, m_path.c_str()));
}

bool RegistryKey::deleteKey(std::u16string_view name)
{
    // An empty name would address this key itself and delete it with its sub-keys.
    if (name.empty())
        return fail(static_cast<LONG>(ERROR_INVALID_PARAMETER));
    if (!ensureOpen(Mode::Write))
        return false;
    const std::u16string subKey(name);
    return fail(SHDeleteKeyW(m_key, subKey.c_str()));
}

std::vector<std::u16string> RegistryKey::valueNames() const
{
    if (!ensureOpen(Mode::Read))
        return {};
    DWORD longest = 0;
    if (!fail(RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                               nullptr, nullptr, nullptr)))
        return {};
    LONG rc = ERROR_SUCCESS;
    std::vector<std::u16string> names = listNames(m_key, longest, nextValueName, rc);
    // If the listing broke off, the names read so far are returned and the code is in the last
    // error, so an empty result alone does not tell failure from a key without values.
    fail(rc);
    return names;
}

// Works like valueNames(), but sizes the buffer by the longest sub-key name; deeper levels are not
// listed.
std::vector<std::u16string> RegistryKey::subKeyNames() const
{
    if (!ensureOpen(Mode::Read))
        return {};
    DWORD longest = 0;
    if (!fail(RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr)))
        return {};
    LONG rc = ERROR_SUCCESS;
    std::vector<std::u16string> names = listNames(m_key, longest, nextSubKeyName, rc);
    fail(rc);
    return names;
}

} // namespace winapi
