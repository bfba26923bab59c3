// libFuzzer target: the document reader over the base64 store.

#include "DocumentReadBody.h"

#include <wx/init.h>

#include <clocale>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer wx;
    std::setlocale(LC_NUMERIC, "C");
    return wx.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    graphics::fuzz::readDocumentBytes(data, size);
    return 0;
}
