#pragma once

// The Windows interfaces of the toolkit's GDI resources: each gives its
// handle, which stays the object's (no check, no transfer).

#include "orvo/gui/Resources.h"
#include "winapi/gdi32.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

class IWin32Font : public virtual IFont {
public:
    virtual winapi::HFONT getHandle() = 0;
};

class IWin32Icon : public virtual IIcon {
public:
    virtual winapi::HICON getHandle() = 0;
};

class IWin32Brush : public virtual IBase {
public:
    virtual winapi::HBRUSH getHandle() = 0;
};

class IWin32MouseCursor : public virtual IMouseCursor {
public:
    virtual winapi::HCURSOR getHandle() = 0;
};

} // namespace orvo::gui::win32
