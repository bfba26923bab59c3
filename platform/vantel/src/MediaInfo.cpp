// Media information, file types and extensions.
#include "LastError.h"
#include "Objects.h"

extern "C" VANTEL_API VantelMediaInfo* Vantel_readMediaInfoEx(const VantelMediaInfoRequest* /*request*/)
{
    vantel::plugin::setLastError(VANTEL_ERROR_NOT_AVAILABLE, "not available in this build",
                                 "Vantel_readMediaInfoEx");
    return nullptr;
}

extern "C" VANTEL_API VantelValidExtensions* Vantel_getValidExtensions(void)
{
    vantel::plugin::setLastError(VANTEL_ERROR_NOT_AVAILABLE, "not available in this build",
                                 "Vantel_getValidExtensions");
    return nullptr;
}

extern "C" VANTEL_API VantelFileTypeEnumerator* Vantel_enumerateFileTypes(void)
{
    vantel::plugin::setLastError(VANTEL_ERROR_NOT_AVAILABLE, "not available in this build",
                                 "Vantel_enumerateFileTypes");
    return nullptr;
}
