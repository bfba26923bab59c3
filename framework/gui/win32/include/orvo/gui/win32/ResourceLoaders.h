#pragma once

// Menus and icons named by URI:
//   "winModRes://<module>/<name>": a resource of the module whose handle is
//     the decimal number (none: the program's own); "*" in the name stands
//     for "#", so "/*101" is resource 101 and "/MAIN" the one named MAIN;
//   "winHandle:///<number>": the handle itself, nothing is loaded;
//   any URI of a file: the icon file (LR_LOADFROMFILE is added); menus come
//     from resources and handles only.
// A URI without a name or path, or a missing resource or file, gives null; a
// module or handle that is not a decimal number throws CParseError.

#include "orvo/IURI.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

winapi::HMENU loadMenuFromUri(const IURI* uri);
winapi::HICON loadImageFromUri(const IURI* uri, int width, int height, winapi::UINT flags);
// At the system's icon size (SM_CXICON x SM_CYICON).
winapi::HICON loadIconFromUri(const IURI* uri, winapi::UINT flags);
// At the small icon size (SM_CXSMICON x SM_CYSMICON).
winapi::HICON loadSmallIconFromUri(const IURI* uri, winapi::UINT flags);

} // namespace orvo::gui::win32
