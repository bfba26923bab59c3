// Fuzz entry point: a theme package's bytes through the theme loader. A
// package loads, is refused, or raises the framework's parse error for a bad
// number; nothing else may happen. Needs a display (pictures become bitmaps).

#include "halv/Theme.h"

#include "orvo/Exceptions.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

bool startWx()
{
    wxApp::SetInstance(new wxApp);
    static char name[] = "theme_load_fuzzer";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    if (!wxEntryStart(argc, argv)) {
        return false;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = startWx();
    if (!started) {
        return 0;
    }
    // The loader reads files: the bytes go to a private temporary one.
    char path[] = "/tmp/theme-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return 0;
    }
    const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        orvo::P<halv::theme::CTheme> theme = orvo::createObject<halv::theme::CTheme>();
        try {
            theme->load(wxFileName(wxString::FromUTF8(path)));
        } catch (const orvo::CParseError&) {
        }
    }
    unlink(path);
    return 0;
}
