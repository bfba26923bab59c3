/*
 * Turns typed reads and writes into registry calls on the single key handle m_key, which the
 * constructor opens and the destructor closes. The setters convert their value to bytes and end in
 * writeRaw. Numbers, bools and doubles are read by readFixed into a buffer of known size, while
 * strings and binary data go through readRaw, which sizes a block first. Error codes go through
 * checkRegistryCall, except where a missing key or value counts as an ordinary answer. Each method
 * checks for a null m_key before using it, so a store without a key needs no special care from its
 * callers.
 */
#include "orvo/win32/CRegistryValueStore.h"

#include "RegistryPlatform.h"

#include "orvo/Array.h"
#include "orvo/MultiEnum.h"
#include "orvo/win32/SystemError.h"
#include "orvo/win32/WideText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvo::win32 {

namespace {

using winapi::DWORD;
using winapi::HKEY;
using winapi::LONG;

// Lower bound, in UTF-16 units, for the name buffer in listNames.
constexpr DWORD kMinNameBuffer = 2048;
// A value that keeps changing its size between the sizing call and the read
// is given up on after this many rounds.
constexpr int kRawReadRounds = 8;

// Registry functions return their error code instead of setting the thread's last error, so the
// code is passed on explicitly.
[[noreturn]] void throwRegistryError(LONG code)
{
    throwLastError(static_cast<std::uint32_t>(code), String(null), nullptr);
}

void checkRegistryCall(LONG code)
{
    if (code != static_cast<LONG>(winapi::ERROR_SUCCESS))
        throwRegistryError(code);
}

// Flags 3 give KEY_READ | KEY_WRITE. Flags 2 alone give KEY_WRITE, which does not include the
// right to query values, so a store that is to read as well must be opened with both flags.
winapi::REGSAM accessFor(std::uint8_t flags)
{
    winapi::REGSAM access = (flags & IValueStore::kOpenRead) ? winapi::KEY_READ : 0;
    if (flags & IValueStore::kOpenWrite)
        access |= winapi::KEY_WRITE;
    return access;
}

// Lets the getters pass on their optional found pointer without checking it for null themselves.
void setFound(bool* found, bool value)
{
    if (found)
        *found = value;
}

} // namespace

CRegistryValueStore::CRegistryValueStore(HKEY root, const String& path, std::uint8_t flags)
{
    winapi::REGSAM access = accessFor(flags);
    // With write access a missing key is created, so the store either gets a key here or the
    // constructor throws. The virtual call runs this class's openKey even when a derived class
    // overrides it, because the derived part does not exist yet.
    if (flags & kOpenWrite) {
        m_key = openKey(root, path, access);
        return;
    }
    WideText widePath(path);
    HKEY key = nullptr;
    LONG result = winapi::RegOpenKeyExW(root, widePath.get(), 0, access, &key);
    // Only a missing key leaves m_key null and the store usable; another failure, such as denied
    // access, throws below.
    if (result == static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND))
        return;
    checkRegistryCall(result);
    // Set only after success: the destructor does not run for a constructor that throws, so no
    // open handle may be held at that point.
    m_key = key;
}

CRegistryValueStore::~CRegistryValueStore()
{
    if (m_key)
        winapi::RegCloseKey(m_key);
}

// Tries the whole path first and works upwards only when the registry reports a missing parent.
// Each recursive call gets a shorter path, which ends the recursion.
HKEY CRegistryValueStore::openKey(HKEY root, const String& path, std::uint32_t access)
{
    WideText widePath(path);
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG result = winapi::RegCreateKeyExW(root, widePath.get(), 0, nullptr, winapi::REG_OPTION_NON_VOLATILE,
                                          access, nullptr, &key, &disposition);
    if (result == static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND)) {
        std::int32_t slash = path->findLast(u"\\").index;
        // For "A\B\C" the last backslash is at 3, so "A\B" is created first. A path with no
        // backslash, or with its only one at index 0, has no parent to create, and the first error
        // is thrown below.
        if (slash > 0) {
            HKEY parent = openKey(root, path.substring(0, slash), access);
            // The parent was opened only to make it exist; the retry goes from root again with the
            // full path.
            winapi::RegCloseKey(parent);
            result =
                winapi::RegCreateKeyExW(root, widePath.get(), 0, nullptr, winapi::REG_OPTION_NON_VOLATILE,
                                        access, nullptr, &key, &disposition);
        }
    }
    checkRegistryCall(result);
    return key;
}

void CRegistryValueStore::writeRaw(const String& name, std::uint32_t type, const void* data,
                                   std::uint32_t size)
{
    // Checked here once for all setters, since each of them ends in this call.
    if (!m_key)
        throwRegistryError(static_cast<LONG>(winapi::ERROR_ACCESS_DENIED));
    WideText wideName(name);
    checkRegistryCall(
        winapi::RegSetValueExW(m_key, wideName.get(), 0, type, static_cast<const winapi::BYTE*>(data), size));
}

void CRegistryValueStore::setString(const String& name, const String& value)
{
    // The UTF-16 text and one zero code unit.
    std::vector<char16_t> units;
    // A null string is stored like an empty one, as the terminator alone (2 bytes), and getString
    // later reports it as found and empty.
    if (!value->isNull()) {
        String text = value.toUTF16();
        const auto* data = static_cast<const char16_t*>(text->getData());
        // getDataSize counts bytes, so it is halved to get code units.
        units.assign(data, data + text->getDataSize() / 2);
    }
    // The stored size includes the terminator, as REG_SZ expects: "abc" becomes 4 units and 8
    // bytes.
    units.push_back(u'\0');
    writeRaw(name, winapi::REG_SZ, units.data(), static_cast<std::uint32_t>(units.size() * 2));
}

void CRegistryValueStore::setInt(const String& name, std::int32_t value)
{
    writeRaw(name, winapi::REG_DWORD, &value, sizeof value);
}

void CRegistryValueStore::setInt64(const String& name, std::int64_t value)
{
    writeRaw(name, winapi::REG_QWORD, &value, sizeof value);
}

void CRegistryValueStore::setBool(const String& name, bool value)
{
    // Widened to 32 bits so that the stored size is the 4 bytes that getBool asks for.
    std::uint32_t word = value ? 1 : 0;
    writeRaw(name, winapi::REG_DWORD, &word, sizeof word);
}

void CRegistryValueStore::setDouble(const String& name, double value)
{
    // getDouble reads back exactly sizeof(double) bytes, so the size is part of the stored form.
    static_assert(sizeof(double) == 8);
    writeRaw(name, winapi::REG_BINARY, &value, sizeof value);
}

void CRegistryValueStore::setMemoryBlock(const String& name, const P<IMemoryBlock>& block)
{
    // A null block still writes a value, one of zero bytes, which getBinary returns as found and
    // empty, not as its default.
    if (!block) {
        writeRaw(name, winapi::REG_BINARY, nullptr, 0);
        return;
    }
    const IMemoryBlock* constBlock = block.get();
    writeRaw(name, winapi::REG_BINARY, constBlock->getData(),
             static_cast<std::uint32_t>(constBlock->getSize()));
}

void CRegistryValueStore::setBinary(const String& name, const void* data, std::uint32_t size)
{
    writeRaw(name, winapi::REG_BINARY, data, size);
}

// Gets the value in one call, with the caller's buffer as the size limit. The buffer may have been
// written to even when the result is false, so the getters use it only on true.
bool CRegistryValueStore::readFixed(const String& name, std::uint32_t type, void* data, std::uint32_t size)
{
    if (!m_key)
        return false;
    WideText wideName(name);
    DWORD storedType = 0;
    // In: the buffer's capacity. Out: the size of the stored value.
    DWORD storedSize = size;
    LONG result = winapi::RegQueryValueExW(m_key, wideName.get(), nullptr, &storedType,
                                           static_cast<winapi::BYTE*>(data), &storedSize);
    if (result == static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND))
        return false;
    // A larger value of the name (ERROR_MORE_DATA) is an error, not a miss.
    checkRegistryCall(result);
    // A shorter value succeeds in the call above and is caught here: a 2-byte REG_DWORD read as an
    // int gives storedSize 2 against size 4, so it counts as missing.
    return storedType == type && storedSize == size;
}

// Asks for type and size first, then reads into a block of that size, repeating the read when the
// value has grown in between.
P<IMemoryBlock> CRegistryValueStore::readRaw(const String& name, std::uint32_t type)
{
    if (!m_key)
        return nullptr;
    WideText wideName(name);
    DWORD storedType = 0;
    DWORD size = 0;
    LONG result = winapi::RegQueryValueExW(m_key, wideName.get(), nullptr, &storedType, nullptr, &size);
    if (result == static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND))
        return nullptr;
    checkRegistryCall(result);
    if (storedType != type)
        return nullptr;
    for (int round = 1;; ++round) {
        P<IMemoryBlock> block = createMemoryBlock(static_cast<std::int32_t>(size));
        // The call overwrites this with the real size, so it starts from the block's capacity in
        // each round.
        DWORD filled = size;
        result =
            winapi::RegQueryValueExW(m_key, wideName.get(), nullptr, &storedType, block->getData(), &filled);
        // Another writer may change the value between the two calls: a value
        // gone is missing, one grown is read again into a block of its size.
        if (result == static_cast<LONG>(winapi::ERROR_MORE_DATA) && round < kRawReadRounds) {
            // If a 10-byte value has grown to 5000, filled comes back as 5000 and the next block
            // has that size. The maximum keeps the block from shrinking between rounds.
            size = std::max(filled, size);
            continue;
        }
        if (result == static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND))
            return nullptr;
        // In the last round ERROR_MORE_DATA is not retried and is thrown here.
        checkRegistryCall(result);
        // The type is checked again because a writer may have replaced the value with one of
        // another type since the sizing call.
        if (storedType != type)
            return nullptr;
        // A value that shrank fills only part of the block: 5000 bytes allocated and 10 read leave
        // a block of 10.
        block->setSize(static_cast<std::int32_t>(std::min(filled, size)));
        return block;
    }
}

String CRegistryValueStore::getString(const String& name, const String& defaultValue, bool* found)
{
    P<IMemoryBlock> block = readRaw(name, winapi::REG_SZ);
    std::int32_t size = block ? block->getSize() : 0;
    // Covers a missing value (no block), an empty one and a single byte, none of which holds a
    // whole UTF-16 unit. A lone terminator has 2 bytes and passes as a found empty string.
    if (size <= 1) {
        setFound(found, false);
        return defaultValue;
    }
    const auto* units =
        reinterpret_cast<const char16_t*>(static_cast<const IMemoryBlock*>(block.get())->getData());
    // An odd last byte is ignored: 7 bytes give 3 units.
    int count = size / 2;
    // The terminator is dropped; a value stored without one keeps its last
    // character.
    if (count > 0 && units[count - 1] == u'\0')
        --count;
    setFound(found, true);
    return String::fromUTF16(units, count);
}

std::int32_t CRegistryValueStore::getInt(const String& name, std::int32_t defaultValue, bool* found)
{
    std::int32_t value = 0;
    bool present = readFixed(name, winapi::REG_DWORD, &value, sizeof value);
    setFound(found, present);
    return present ? value : defaultValue;
}

std::int64_t CRegistryValueStore::getInt64(const String& name, std::int64_t defaultValue, bool* found)
{
    std::int64_t value = 0;
    bool present = readFixed(name, winapi::REG_QWORD, &value, sizeof value);
    setFound(found, present);
    return present ? value : defaultValue;
}

bool CRegistryValueStore::getBool(const String& name, bool defaultValue, bool* found)
{
    std::uint32_t value = 0;
    bool present = readFixed(name, winapi::REG_DWORD, &value, sizeof value);
    setFound(found, present);
    // A nonzero number written by another program counts as true, not just the 1 that setBool
    // stores.
    return present ? value != 0 : defaultValue;
}

double CRegistryValueStore::getDouble(const String& name, double defaultValue, bool* found)
{
    double value = 0;
    bool present = readFixed(name, winapi::REG_BINARY, &value, sizeof value);
    setFound(found, present);
    return present ? value : defaultValue;
}

P<IMemoryBlock> CRegistryValueStore::getBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                                               bool* found)
{
    P<IMemoryBlock> block = readRaw(name, winapi::REG_BINARY);
    // Presence depends on the block, not on its size, so a value of zero bytes is found.
    setFound(found, static_cast<bool>(block));
    return block ? block : defaultValue;
}

P<IValueStore> CRegistryValueStore::openSubStore(const String& name, std::uint8_t flags)
{
    if (!m_key)
        return nullptr;
    // The new store opens its own handle relative to m_key and closes it itself. Its flags are
    // independent of this store's, and with kOpenWrite a missing sub-key is created.
    P<CRegistryValueStore> store = createObject<CRegistryValueStore>(m_key, name, flags);
    // Reached for a sub-key that is missing and was opened without write access; other open errors
    // have already thrown in the constructor.
    if (!store->hasOpenKey())
        return nullptr;
    return store;
}

bool CRegistryValueStore::hasValue(const String& name)
{
    if (!m_key)
        return false;
    WideText wideName(name);
    // With no type, data or size requested the call only tests for existence, so a value of
    // whatever type counts.
    return winapi::RegQueryValueExW(m_key, wideName.get(), nullptr, nullptr, nullptr, nullptr) ==
           static_cast<LONG>(winapi::ERROR_SUCCESS);
}

bool CRegistryValueStore::hasKey(const String& name)
{
    if (!m_key)
        return false;
    WideText wideName(name);
    HKEY key = nullptr;
    if (winapi::RegOpenKeyExW(m_key, wideName.get(), 0, winapi::KEY_QUERY_VALUE, &key) !=
        static_cast<LONG>(winapi::ERROR_SUCCESS))
        return false;
    winapi::RegCloseKey(key);
    return true;
}

// Shared by getValueNames and getKeyNames. The names are collected into an array first, so the
// returned enumeration no longer depends on the key.
P<IConstEnum> CRegistryValueStore::listNames(bool keys)
{
    if (!m_key)
        return createEmptyEnum();
    DWORD maxSubKeyLength = 0;
    DWORD maxValueNameLength = 0;
    checkRegistryCall(winapi::RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, nullptr, &maxSubKeyLength,
                                               nullptr, nullptr, &maxValueNameLength, nullptr, nullptr,
                                               nullptr));
    DWORD longest = keys ? maxSubKeyLength : maxValueNameLength;
    // The reported lengths leave out the terminator, hence the + 1. The doubling leaves room for
    // longer names added during the loop. A longest name of 5000 gives 10001 units, one of 20
    // gives 2049.
    DWORD capacity = std::max<DWORD>(2 * longest, kMinNameBuffer) + 1;
    std::vector<char16_t> buffer(capacity);
    P<IConstArray> names = createConstArray();
    for (DWORD index = 0;; ++index) {
        // In: capacity with terminator. Out: name length without it. It must be reset for each
        // name, or the previous name's length would limit the next one.
        DWORD length = capacity;
        LONG result = keys ? winapi::RegEnumKeyExW(m_key, index, buffer.data(), &length, nullptr, nullptr,
                                                   nullptr, nullptr)
                           : winapi::RegEnumValueW(m_key, index, buffer.data(), &length, nullptr, nullptr,
                                                   nullptr, nullptr);
        if (result != static_cast<LONG>(winapi::ERROR_SUCCESS))
            break;
        String name = String::fromUTF16(buffer.data(), static_cast<int>(length));
        names->add(name.get());
    }
    return getConstArrayEnum(PC<IConstArray>(names));
}

P<IConstEnum> CRegistryValueStore::getValueNames()
{
    return listNames(false);
}

P<IConstEnum> CRegistryValueStore::getKeyNames()
{
    return listNames(true);
}

void CRegistryValueStore::removeValue(const String& name)
{
    // The same error as for a value that is missing from an open key, so callers handle one case.
    if (!m_key)
        throwRegistryError(static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND));
    WideText wideName(name);
    checkRegistryCall(winapi::RegDeleteValueW(m_key, wideName.get()));
}

void CRegistryValueStore::removeKey(const String& name)
{
    if (!m_key)
        throwRegistryError(static_cast<LONG>(winapi::ERROR_FILE_NOT_FOUND));
    WideText wideName(name);
    // On NT RegDeleteKeyW refuses a key that has sub-keys, so the shell function that deletes the
    // whole subtree is used there.
    LONG result = isNTPlatformForRegistry() ? winapi::SHDeleteKeyW(m_key, wideName.get())
                                            : winapi::RegDeleteKeyW(m_key, wideName.get());
    checkRegistryCall(result);
}

void CRegistryValueStore::reservedOperation1() {}

void CRegistryValueStore::reservedOperation2() {}

} // namespace orvo::win32
