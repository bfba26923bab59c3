#pragma once
// Windows stand-in: ole32 COM basics. Covers IUnknown, class creation (no class
// is registered, so CoCreateInstance always fails with REGDB_E_CLASSNOTREG), the
// taskbar-list interface as declared type only, and CoFileTimeNow. No apartments,
// marshalling or class factories.

#include "winapi/base.h"

namespace winapi {

// Reference-counted interface root. Implementations return S_OK and AddRef the
// result from QueryInterface, or E_NOINTERFACE with *object set to null.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default; // objects are destroyed through Release
};
using LPUNKNOWN = IUnknown*;

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Class contexts.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Taskbar button progress.
enum TBPFLAG {
    TBPF_NOPROGRESS = 0x0,
    TBPF_INDETERMINATE = 0x1,
    TBPF_NORMAL = 0x2,
    TBPF_ERROR = 0x4,
    TBPF_PAUSED = 0x8,
};

inline constexpr CLSID CLSID_TaskbarList = {
    0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
inline constexpr IID IID_ITaskbarList3 = {
    0xEA1AFB91, 0x9E28, 0x4B86, {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};

// Declared only: no implementation is ever handed out here.
class ITaskbarList3 : public IUnknown {
public:
    virtual HRESULT HrInit() = 0;
    virtual HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) = 0;
    virtual HRESULT SetProgressState(HWND window, TBPFLAG flags) = 0;

protected:
    ~ITaskbarList3() = default;
};

// Sets *object to null and returns REGDB_E_CLASSNOTREG (E_POINTER without
// `object`): no class is registered.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

// The current UTC time as FILETIME (100 ns since 1601-01-01).
HRESULT CoFileTimeNow(FILETIME* time);

} // namespace winapi
