// libFuzzer target: stored rich text through the check and wx's rich-text
// reader. A wx assertion is a finding: it would have shown wx's dialog.

#include "RichTextInput.h"

#include <wx/init.h>
#include <wx/richtext/richtextbuffer.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void abortOnAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                      const wxString& message)
{
    std::fprintf(stderr, "wx assertion \"%s\" failed in %s at %s:%d: %s\n",
                 static_cast<const char*>(condition.utf8_str()),
                 static_cast<const char*>(function.utf8_str()), static_cast<const char*>(file.utf8_str()),
                 line, static_cast<const char*>(message.utf8_str()));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer wx;
    std::setlocale(LC_NUMERIC, "C");
    wxSetAssertHandler(&abortOnAssertion);
    return wx.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wxRichTextBuffer buffer;
    if (graphics::loadRichTextXml(buffer, data, size)) {
        buffer.GetText();
    }
    return 0;
}
