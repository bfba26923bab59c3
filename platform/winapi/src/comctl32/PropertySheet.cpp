// Property-sheet pages: a copy of the description, with the page callback's
// reference protocol.

#include "base/FailureSwitches.h"
#include "comctl32/Common.h"

#include <cstring>

namespace winapi {

// Creates and destroys page handles, each pointing at a heap record with its own copy of the
// description; creation raises the parent count and then calls the callback, and destruction
// undoes both in reverse order.
struct PropSheetPageRecord {
    PROPSHEETPAGEW page{};
};

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page)
{
    if (const DWORD code = detail::requestedFailure("CreatePropertySheetPageW")) {
        SetLastError(code);
        return nullptr;
    }
    if (!page || page->dwSize < PROPSHEETPAGEW_V1_SIZE || page->dwSize > sizeof(PROPSHEETPAGEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* record = new PropSheetPageRecord;
    // The size check above bounds this copy. Fields past a shorter dwSize stay zero, and pointers
    // inside the description still refer to the caller's data.
    std::memcpy(&record->page, page, page->dwSize);
    PROPSHEETPAGEW& p = record->page;
    if ((p.dwFlags & PSP_USEREFPARENT) && p.pcRefParent)
        ++*p.pcRefParent;
    if ((p.dwFlags & PSP_USECALLBACK) && p.pfnCallback)
        p.pfnCallback(nullptr, PSPCB_ADDREF, &p);
    return record;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    if (!page)
        return FALSE;
    PROPSHEETPAGEW& p = page->page;
    if ((p.dwFlags & PSP_USECALLBACK) && p.pfnCallback)
        p.pfnCallback(nullptr, PSPCB_RELEASE, &p);
    // The last test keeps a count already at zero from wrapping.
    if ((p.dwFlags & PSP_USEREFPARENT) && p.pcRefParent && *p.pcRefParent)
        --*p.pcRefParent;
    delete page;
    return TRUE;
}

} // namespace winapi
