#include "RegistryPlatform.h"

#include "orvo/win32/Version.h"

namespace orvo::win32 {

// The facade's isWindowsNT gives the same answer; asking it here would make
// the facade, and with it the GUI thread, on whichever thread first removes
// a key.
bool isNTPlatformForRegistry()
{
    return isWindowsNT();
}

} // namespace orvo::win32
