// libFuzzer target: the document reader over the base64 store.

#include "DocumentReadBody.h"

#include <wx/debug.h>
#include <wx/init.h>

#include <clocale>
#include <cstdint>

namespace {

// wx's own checks (a rich text's colour of one digit) would show a dialog,
// which needs a display; the reader goes on past them.
void goOn(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxSetAssertHandler(goOn);
    static wxInitializer wx;
    std::setlocale(LC_NUMERIC, "C");
    return wx.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    graphics::fuzz::readDocumentBytes(data, size);
    return 0;
}
