#include "threads/ProgramPath.h"

#include "base/Text.h"
#include "winapi/advapi32.h"
#include "winapi/kernel32.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace winapi {
namespace detail {
namespace {

template <DWORD Major, DWORD Minor, DWORD Build> HRESULT dllGetVersion(DLLVERSIONINFO* info)
{
    if (!info || info->cbSize < sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = Major;
    info->dwMinorVersion = Minor;
    info->dwBuildNumber = Build;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

struct Export {
    const char* name;
    FARPROC function;
};

template <class F> FARPROC exported(F function)
{
    return reinterpret_cast<FARPROC>(function);
}

// A loaded module: one of the built-in system DLLs, the program itself, or a
// library opened with dlopen. The handle is the record's address.
struct Module {
    const char* name = nullptr; // built-in name, lower case
    const Export* exports = nullptr;
    std::size_t exportCount = 0;
    void* library = nullptr; // dlopen handle
    int references = 0;
};

const Export kKernel32[] = {
    {"SystemTimeToTzSpecificLocalTime", exported(&SystemTimeToTzSpecificLocalTime)},
    {"TzSpecificLocalTimeToSystemTime", exported(&TzSpecificLocalTimeToSystemTime)},
};
const Export kSecur32[] = {{"GetUserNameExW", exported(&GetUserNameExW)}};
const Export kShell32[] = {{"DllGetVersion", exported(&dllGetVersion<6, 1, 7601>)}};
const Export kShlwapi[] = {{"DllGetVersion", exported(&dllGetVersion<6, 0, 7601>)}};
const Export kComctl32[] = {{"DllGetVersion", exported(&dllGetVersion<6, 0, 7601>)}};

template <std::size_t N> Module builtin(const char* name, const Export (&exports)[N])
{
    Module m;
    m.name = name;
    m.exports = exports;
    m.exportCount = N;
    return m;
}

Module g_builtins[] = {
    builtin("kernel32.dll", kKernel32), builtin("secur32.dll", kSecur32),   builtin("shell32.dll", kShell32),
    builtin("shlwapi.dll", kShlwapi),   builtin("comctl32.dll", kComctl32),
};
Module g_program;

struct LibraryTable {
    std::mutex mutex;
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

bool isBuiltinOrProgram(HMODULE handle)
{
    if (handle == toHandle(&g_program))
        return true;
    return std::any_of(std::begin(g_builtins), std::end(g_builtins),
                       [&](Module& m) { return toHandle(&m) == handle; });
}

// Under the table's lock, or for built-in modules: the record, or null.
Module* findModule(HMODULE handle)
{
    if (!handle)
        return nullptr;
    if (isBuiltinOrProgram(handle))
        return reinterpret_cast<Module*>(handle);
    for (auto& [library, module] : libraries().byLibrary)
        if (toHandle(module.get()) == handle)
            return module.get();
    return nullptr;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Module* findBuiltin(const std::string& name)
{
    std::string key = lowerAscii(name);
    if (key.find('.') == std::string::npos)
        key += ".dll";
    for (auto& m : g_builtins)
        if (key == m.name)
            return &m;
    return nullptr;
}

void* tryOpen(const std::string& path)
{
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
    if (!endsWith(lowerAscii(file), ".dll"))
        return tryOpen(name);

    const std::string base = file.substr(0, file.size() - 4);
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
        const std::string programFolder = program.substr(0, program.rfind('/') + 1);
        if (!programFolder.empty()) {
            if (void* h = tryOpen(programFolder + library))
                return h;
            if (void* h = tryOpen(programFolder + "../lib/" + library))
                return h;
        }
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
    void* library = openLibrary(name);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    LibraryTable& t = libraries();
    std::lock_guard lock(t.mutex);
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

} // namespace detail

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // ANSI names are Latin-1.
    std::u16string wide;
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
    if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) { // ordinals are not supported
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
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
    for (std::size_t i = 0; i < module->exportCount; ++i)
        if (std::strcmp(module->exports[i].name, name) == 0)
            return module->exports[i].function;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE handle)
{
    if (detail::isBuiltinOrProgram(handle))
        return TRUE;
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
