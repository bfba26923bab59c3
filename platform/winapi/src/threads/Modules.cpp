/*
 * Gives Windows-style module handles to three kinds of module: built-in DLLs whose exports are
 * functions of this program, the program itself, and shared libraries opened with dlopen. Loading
 * tries the built-in table first and goes to disk only for names that are neither built in nor
 * switched off. A handle is the address of a Module record, so records must not move while a
 * handle is in use. The built-in and library tables each have a mutex; where both are needed, the
 * library mutex is taken first, and that order must be kept to avoid deadlock.
 */
#include "threads/BuiltinModules.h"
#include "threads/ProgramPath.h"

#include "base/Text.h"
#include "winapi/advapi32.h"
#include "winapi/kernel32.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

// Each instantiation is a separate function with its version fixed at compile time, so the DLLs
// can report different numbers through the same export name: shell32.dll gives 6.1.7601 and
// shlwapi.dll 6.0.7601.
template <DWORD Major, DWORD Minor, DWORD Build> HRESULT dllGetVersion(DLLVERSIONINFO* info)
{
    // A larger structure is accepted too; only the fields of the basic one are filled in.
    if (!info || info->cbSize < sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = Major;
    info->dwMinorVersion = Minor;
    info->dwBuildNumber = Build;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

using Export = BuiltinExport;

// A loaded module: one of the built-in system DLLs, the program itself, or a
// library opened with dlopen. The handle is the record's address.
struct Module {
    // Null for a library opened with dlopen. The text is not copied, so it must outlive the
    // record.
    const char* name = nullptr; // built-in name, lower case
    std::vector<Export> exports;
    // Null for built-in modules and the program. GetProcAddress and GetModuleFileNameW choose
    // their path by this field.
    void* library = nullptr; // dlopen handle
    // Successful loads not yet matched by FreeLibrary. Counted only for dlopen libraries; the
    // other kinds are never unloaded.
    int references = 0;
};

std::string lowerAscii(std::string text)
{
    // Bytes outside A to Z stay as they are, so multi-byte UTF-8 characters survive.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The built-in libraries, their records never move (handles are their
// addresses), and the availability switches. Other areas register exports
// during static initialisation, so the table is made on first use, and its
// own entries are written here rather than in namespace-scope arrays, which
// might not be initialised yet.
struct BuiltinTable {
    std::mutex mutex;
    // A deque, because emplace_back leaves existing elements where they are; a vector would move
    // them when it grows and break the handles already given out.
    std::deque<Module> modules;
    // Holds names in the form builtinKey produces. The names need not belong to a registered
    // module.
    std::set<std::string> unavailableModules;
    std::set<std::pair<std::string, std::string>> unavailableExports;

    BuiltinTable()
    {
        add("kernel32.dll",
            {{"SystemTimeToTzSpecificLocalTime", exportOf(&SystemTimeToTzSpecificLocalTime)},
             {"TzSpecificLocalTimeToSystemTime", exportOf(&TzSpecificLocalTimeToSystemTime)}});
        add("secur32.dll", {{"GetUserNameExW", exportOf(&GetUserNameExW)}});
        add("shell32.dll", {{"DllGetVersion", exportOf(&dllGetVersion<6, 1, 7601>)}});
        add("shlwapi.dll", {{"DllGetVersion", exportOf(&dllGetVersion<6, 0, 7601>)}});
        add("comctl32.dll", {{"DllGetVersion", exportOf(&dllGetVersion<6, 0, 7601>)}});
    }

    void add(const char* name, std::initializer_list<Export> exports)
    {
        add(name, exports.begin(), exports.size());
    }

    // Under the mutex.
    Module* find(const std::string& key)
    {
        for (Module& m : modules)
            if (key == m.name)
                return &m;
        return nullptr;
    }

    // Adds to an existing module of that name or creates it. An export name that is already
    // present keeps its first function, so a later registration can extend a module but not
    // replace its entries. The name must be lower case with its extension, or lookups through
    // builtinKey will miss it.
    void add(const char* name, const Export* exports, std::size_t count)
    {
        Module* m = find(name);
        if (!m) {
            m = &modules.emplace_back();
            m->name = name;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const bool known = std::any_of(m->exports.begin(), m->exports.end(), [&](const Export& e) {
                return std::strcmp(e.name, exports[i].name) == 0;
            });
            if (!known)
                m->exports.push_back(exports[i]);
        }
    }
};

BuiltinTable& builtins()
{
    // Never deleted, so handles and lookups keep working while other static objects are destroyed
    // at exit.
    static BuiltinTable* table = new BuiltinTable;
    return *table;
}

Module g_program;

struct LibraryTable {
    std::mutex mutex;
    // dlopen returns the same handle for a library that is already open, so loading it twice finds
    // the same record and yields the same HMODULE.
    std::unordered_map<void*, std::unique_ptr<Module>> byLibrary; // by dlopen handle
};

LibraryTable& libraries()
{
    static LibraryTable* t = new LibraryTable;
    return *t;
}

HMODULE toHandle(Module* m)
{
    return reinterpret_cast<HMODULE>(m);
}

// Compares addresses and never dereferences the handle, so a stale or made-up value simply gives
// false.
bool isBuiltinOrProgram(HMODULE handle)
{
    if (handle == toHandle(&g_program))
        return true;
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    return std::any_of(table.modules.begin(), table.modules.end(),
                       [&](Module& m) { return toHandle(&m) == handle; });
}

// Under the table's lock, or for built-in modules: the record, or null.
Module* findModule(HMODULE handle)
{
    if (!handle)
        return nullptr;
    // The cast is valid only because the check has matched the address to a live record.
    if (isBuiltinOrProgram(handle))
        return reinterpret_cast<Module*>(handle);
    for (auto& [library, module] : libraries().byLibrary)
        if (toHandle(module.get()) == handle)
            return module.get();
    return nullptr;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first, as the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "KERNEL32" becomes "kernel32.dll", while a name that already has a dot is only lowered. A folder
// part is not removed, so a name with a path does not match a plain built-in name.
std::string builtinKey(const std::string& name)
{
    std::string key = lowerAscii(name);
    if (key.find('.') == std::string::npos)
        key += ".dll";
    return key;
}

// A built-in library by name; null when there is none or a test took it away.
Module* findBuiltin(const std::string& name)
{
    const std::string key = builtinKey(name);
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    if (table.unavailableModules.count(key))
        return nullptr;
    return table.find(key);
}

// Also true for names that were never built in; false means only that the name has been switched
// off.
bool isAvailableBuiltin(const std::string& name)
{
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    return table.unavailableModules.count(builtinKey(name)) == 0;
}

// The built-in's export, unless a test took it away.
FARPROC builtinExport(Module& module, const char* name)
{
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    if (table.unavailableModules.count(module.name) ||
        table.unavailableExports.count(std::make_pair(std::string(module.name), std::string(name))))
        return nullptr;
    for (const Export& e : module.exports)
        if (std::strcmp(e.name, name) == 0)
            return e.function;
    return nullptr;
}

void* tryOpen(const std::string& path)
{
    // RTLD_NOW makes a library with unresolved functions fail here rather than at a later call.
    // RTLD_LOCAL keeps its symbols from satisfying libraries loaded afterwards.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// "x.dll" -> "libx.so" beside the program, in ../lib, then on the library
// path; a folder part is kept. Other names go to dlopen unchanged.
void* openLibrary(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string file = name.substr(folder.size());
    if (file.find('.') == std::string::npos)
        file += ".dll";
    // Such a name keeps its folder part, with backslashes already turned into slashes.
    if (!endsWith(lowerAscii(file), ".dll"))
        return tryOpen(name);

    const std::string base = file.substr(0, file.size() - 4);
    // For "plugins\Foo.dll" the folder is "plugins/" and the candidates are "libFoo.so" and
    // "libfoo.so". The second serves callers whose spelling differs in case from a lower-case
    // file; it is skipped when both are equal.
    std::string candidates[] = {"lib" + base + ".so", "lib" + lowerAscii(base) + ".so"};
    const std::size_t count = candidates[0] == candidates[1] ? 1 : 2;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& library = candidates[i];
        if (!folder.empty()) {
            if (void* h = tryOpen(folder + library))
                return h;
            continue;
        }
        const std::string program = programPath();
        // The + 1 keeps the trailing slash. If the program path is empty, rfind gives npos, npos +
        // 1 wraps to 0 and the folder comes out empty, which skips the two attempts below.
        const std::string programFolder = program.substr(0, program.rfind('/') + 1);
        if (!programFolder.empty()) {
            if (void* h = tryOpen(programFolder + library))
                return h;
            if (void* h = tryOpen(programFolder + "../lib/" + library))
                return h;
        }
        // Without a slash in the name, dlopen searches the system's library path.
        if (void* h = tryOpen(library))
            return h;
    }
    return nullptr;
}

HMODULE loadLibrary(const std::string& name)
{
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Module* m = findBuiltin(name))
        return toHandle(m);
    // findBuiltin returns null both for unknown names and for switched-off ones. Without this test
    // a switched-off module would go on to the disk search and might load a real library.
    if (!isAvailableBuiltin(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* library = openLibrary(name);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    LibraryTable& t = libraries();
    std::lock_guard lock(t.mutex);
    // Inserts an empty pointer when the handle is new, which the next test uses to tell a first
    // load from a repeated one.
    auto& module = t.byLibrary[library];
    if (!module) {
        module = std::make_unique<Module>();
        module->library = library;
    } else {
        dlclose(library); // one dlopen reference per record is enough
    }
    ++module->references;
    return toHandle(module.get());
}

} // namespace

std::string programPath()
{
    std::string path(256, '\0');
    for (;;) {
        // readlink cuts a long target short without an error and adds no terminator. A result that
        // fills the buffer may therefore be incomplete, so a 256-byte result is read again with
        // 512 bytes.
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Can run during static initialisation of other files, since builtins() creates the table on first
// use.
void registerBuiltinModule(const char* name, const BuiltinExport* exports, std::size_t count)
{
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    table.add(name, exports, count);
}

// Affects handles already given out as well: builtinExport checks this set on each lookup, so
// their exports stop resolving until the module is available again.
void setModuleAvailable(const char* module, bool available)
{
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    const std::string key = builtinKey(module);
    if (available)
        table.unavailableModules.erase(key);
    else
        table.unavailableModules.insert(key);
}

void setExportAvailable(const char* module, const char* name, bool available)
{
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    // Only the module name is normalised; the export name must match exactly, including case.
    auto key = std::make_pair(builtinKey(module), std::string(name));
    if (available)
        table.unavailableExports.erase(key);
    else
        table.unavailableExports.insert(std::move(key));
}

void resetAvailability()
{
    BuiltinTable& table = builtins();
    std::lock_guard lock(table.mutex);
    table.unavailableModules.clear();
    table.unavailableExports.clear();
}

} // namespace detail

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // ANSI names are Latin-1.
    std::u16string wide;
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes U+00E9, where a
    // signed char would give 0xFFE9.
    for (const char* p = name; *p; ++p)
        wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return detail::loadLibrary(detail::toUtf8(wide));
}

HMODULE LoadLibraryW(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return detail::loadLibrary(detail::toUtf8(name));
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name)
{
    // This must come before the name is read, because Windows callers may pass a small integer in
    // place of a string pointer.
    if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) { // ordinals are not supported
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Held until return, so a concurrent FreeLibrary cannot drop the record or close the library
    // between the lookup and dlsym.
    std::lock_guard lock(detail::libraries().mutex);
    detail::Module* module = detail::findModule(handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (module->library) {
        dlerror();
        void* symbol = dlsym(module->library, name);
        if (!symbol) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return reinterpret_cast<FARPROC>(symbol);
    }
    if (FARPROC function = detail::builtinExport(*module, name))
        return function;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE handle)
{
    if (detail::isBuiltinOrProgram(handle))
        return TRUE;
    // Declared outside the locked block so that dlclose runs after the mutex is released. The
    // library's destructors may call back into these functions, and the mutex is not recursive.
    std::unique_ptr<detail::Module> doomed;
    {
        detail::LibraryTable& t = detail::libraries();
        std::lock_guard lock(t.mutex);
        detail::Module* module = detail::findModule(handle);
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--module->references == 0) {
            auto node = t.byLibrary.extract(module->library);
            doomed = std::move(node.mapped());
        }
    }
    if (doomed)
        dlclose(doomed->library);
    return TRUE;
}

// Returns the handle without counting a reference, so there is nothing to release afterwards.
HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (!name)
        return detail::toHandle(&detail::g_program);
    if (detail::Module* m = detail::findBuiltin(detail::toUtf8(name)))
        return detail::toHandle(m);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE handle, LPWSTR buffer, DWORD size)
{
    std::string path;
    {
        std::lock_guard lock(detail::libraries().mutex);
        detail::Module* module = handle ? detail::findModule(handle) : &detail::g_program;
        if (!module) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        if (module->library) {
            link_map* map = nullptr;
            // The link map belongs to the dynamic loader, so its path is copied while the lock
            // still keeps the library open.
            if (dlinfo(module->library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
                path = map->l_name;
        } else {
            path = detail::programPath(); // built-in modules live in the program
        }
    }
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const std::u16string text = detail::toUtf16(path);
    if (size == 0 || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Strictly less, to leave room for the terminator. A 10-character path needs size 11; with
    // size 10 the code below stores 9 characters and a terminator and returns 10, so a result
    // equal to size means the path was cut.
    if (text.size() < size) {
        std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return static_cast<DWORD>(text.size());
    }
    std::memcpy(buffer, text.data(), (size - 1) * sizeof(WCHAR));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

} // namespace winapi
