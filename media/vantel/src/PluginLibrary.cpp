/*
 * Finds the plug-in library beside the running program, or in the lib folder next to it, and looks
 * up its exports. The folder comes from the program's own absolute path; without one, loading
 * gives null instead of trying a bare name.
 */
#include "PluginLibrary.h"

#include "winapi/kernel32.h"

#include <string>

namespace vantel::binding {
namespace {

std::u16string programFolder()
{
    std::u16string path(512, u'\0');
    for (;;) {
        // A length equal to the buffer size means the path was cut off, so the buffer doubles from
        // 512 and gives up once 65536 is too small.
        const winapi::DWORD length =
            winapi::GetModuleFileNameW(nullptr, path.data(), static_cast<winapi::DWORD>(path.size()));
        if (length == 0)
            return std::u16string();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 65536)
            return std::u16string();
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos || path.front() != u'/')
        return std::u16string();
    // The slash is kept: "/opt/app/bin/prog" gives "/opt/app/bin/", to which loadPluginLibrary
    // appends directly.
    return path.substr(0, slash + 1);
}

} // namespace

void* loadPluginLibrary()
{
    const std::u16string folder = programFolder();
    if (folder.empty())
        return nullptr;
    // A name with a folder part is opened there only ("x.dll" is "libx.so").
    for (const char16_t* place : {u"", u"../lib/"}) {
        const std::u16string path = folder + place + u"vantelplugin.dll";
        if (winapi::HMODULE module = winapi::LoadLibraryW(path.c_str()))
            return module;
    }
    return nullptr;
}

void freePluginLibrary(void* module)
{
    if (module)
        winapi::FreeLibrary(static_cast<winapi::HMODULE>(module));
}

Function findFunction(void* module, const char* name)
{
    return winapi::GetProcAddress(static_cast<winapi::HMODULE>(module), name);
}

const char* loadFailureText()
{
    return "Could not load vantelplugin.dll";
}

std::string missingFunctionText(const char* name)
{
    return std::string("Could not find function in dll: Functionname: ") + name;
}

} // namespace vantel::binding
