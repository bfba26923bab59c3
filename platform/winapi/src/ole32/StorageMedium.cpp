/*
 * Frees what a STGMEDIUM holds, through pUnkForRelease if set and otherwise by tymed, then resets
 * the record so that a second call finds nothing to free.
 */
#include "winapi/kernel32/memory.h"
#include "winapi/ole32/dataobject.h"

namespace winapi {

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL) {
        if (medium->hGlobal)
            GlobalFree(medium->hGlobal);
    } else if (medium->tymed == TYMED_ISTREAM) {
        if (medium->pstm)
            medium->pstm->Release();
    }
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

} // namespace winapi
