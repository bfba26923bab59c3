/*
 * Turns URIs into menu and icon handles. The scheme decides the route: "winModRes" loads a
 * resource from a module, "winHandle" reads an existing handle's number from the path, and for
 * icons any other URI is resolved to a file. A null URI or one without a usable name gives null.
 * Results of "winHandle" are the very handle named in the URI and not a new one, which matters to
 * whoever destroys it.
 */
#include "orvo/gui/win32/ResourceLoaders.h"

#include "orvo/NumberConversion.h"
#include "orvo/Pathes.h"
#include "orvo/win32/PlatformBinding.h"
#include "orvo/win32/WideText.h"
#include "winapi/kernel32.h"

#include <cstdint>

namespace orvo::gui::win32 {

namespace {

// The path without its leading "/" (null when the URI has none).
String pathTail(const IURI* uri)
{
    String path = uri->getPath();
    if (path->isNull()) {
        return path;
    }
    return path.startsWith("/") ? path.substring(1) : path;
}

// The authority is the module handle written in decimal; without one, the program's own executable
// is used. No reference to the module is taken, so it must stay loaded.
winapi::HMODULE moduleOf(const IURI* uri)
{
    String authority = uri->getAuthority();
    if (authority->isNull() || authority->isEmpty()) {
        return winapi::GetModuleHandleW(nullptr);
    }
    auto value = static_cast<std::uintptr_t>(parseInt64(authority, 10));
    return reinterpret_cast<winapi::HMODULE>(value);
}

// The resource name with "*" for "#"; null when the URI names none.
String resourceNameOf(const IURI* uri)
{
    String name = pathTail(uri);
    if (name->isNull() || name->isEmpty()) {
        return String(null);
    }
    // In a URI "#" would start the fragment, so "*" stands in for it. "*101" becomes "#101", which
    // Windows reads as the integer resource identifier 101.
    return name.replace("*", "#");
}

winapi::HANDLE handleOf(const IURI* uri)
{
    String number = pathTail(uri);
    if (number->isNull() || number->isEmpty()) {
        return nullptr;
    }
    // Handles are 32-bit values.
    auto value = static_cast<std::uint32_t>(parseInt64(number, 10));
    return reinterpret_cast<winapi::HANDLE>(static_cast<std::uintptr_t>(value));
}

// Calls `load` with the module and the UTF-16 name of a "winModRes" URI;
// null without a name.
template <class Handle, class Load> Handle fromModuleResource(const IURI* uri, Load&& load)
{
    winapi::HMODULE module = moduleOf(uri);
    String name = resourceNameOf(uri);
    if (name->isNull()) {
        return nullptr;
    }
    // Must stay alive until load returns, because load receives a bare pointer to the text.
    orvo::win32::WideText wide(name);
    return load(module, wide.get());
}

} // namespace

winapi::HMENU loadMenuFromUri(const IURI* uri)
{
    if (!uri) {
        return nullptr;
    }
    if (uri->hasScheme("winModRes")) {
        return fromModuleResource<winapi::HMENU>(uri, &winapi::LoadMenuW);
    }
    if (uri->hasScheme("winHandle")) {
        return static_cast<winapi::HMENU>(handleOf(uri));
    }
    return nullptr;
}

winapi::HICON loadImageFromUri(const IURI* uri, int width, int height, winapi::UINT flags)
{
    if (!uri) {
        return nullptr;
    }
    if (uri->hasScheme("winModRes")) {
        return fromModuleResource<winapi::HICON>(uri, [&](winapi::HMODULE module, const char16_t* name) {
            return static_cast<winapi::HICON>(
                winapi::LoadImageW(module, name, winapi::IMAGE_ICON, width, height, flags));
        });
    }
    // Width, height and flags have no effect here; the icon keeps the size it already has.
    if (uri->hasScheme("winHandle")) {
        return static_cast<winapi::HICON>(handleOf(uri));
    }
    String path = getPathes()->uriToPath(uri, false);
    if (path->isNull() || path->isEmpty()) {
        return nullptr;
    }
    orvo::win32::WideText wide(path);
    // LR_LOADFROMFILE makes Windows take the name as a file path, so no module is passed.
    return static_cast<winapi::HICON>(winapi::LoadImageW(nullptr, wide.get(), winapi::IMAGE_ICON, width,
                                                         height, flags | winapi::LR_LOADFROMFILE));
}

// Asks for the system's standard icon size, while loadSmallIconFromUri asks for the small one, so
// the image is loaded to fit the current metrics.
winapi::HICON loadIconFromUri(const IURI* uri, winapi::UINT flags)
{
    return loadImageFromUri(uri, winapi::GetSystemMetrics(winapi::SM_CXICON),
                            winapi::GetSystemMetrics(winapi::SM_CYICON), flags);
}

winapi::HICON loadSmallIconFromUri(const IURI* uri, winapi::UINT flags)
{
    return loadImageFromUri(uri, winapi::GetSystemMetrics(winapi::SM_CXSMICON),
                            winapi::GetSystemMetrics(winapi::SM_CYSMICON), flags);
}

} // namespace orvo::gui::win32
