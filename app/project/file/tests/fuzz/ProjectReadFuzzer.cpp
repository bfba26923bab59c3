// Fuzz entry point: a project file's bytes through the project reader. Every
// input must end as read or as one refusal text; nothing may be thrown.

#include "halv/SettingsReader.h"
#include "halv/VantelHandler.h"

#include <wx/init.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer wx;
    static const bool numericC = std::setlocale(LC_NUMERIC, "C") != nullptr;
    (void)numericC;
    // As the frame reads a file: UTF-8, undecodable bytes as Latin-1.
    wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (text.empty() && size > 0) {
        text = wxString(reinterpret_cast<const char*>(data), wxConvISO8859_1, size);
    }
    orvo::P<halv::CSettingsReader> reader = orvo::createObject<halv::CSettingsReader>();
    wxArrayString names;
    names.Add("transition_wipe");
    reader->setTransitionNames(names);
    // The file's structure only: no file named in it is opened.
    reader->setMediaBinding(nullptr);
    reader->setProjectXml(text);
    const wxString message = halv::readProjectReportingFailure(*reader);
    if (message.empty() && reader->getModel().fileVersion > 2) {
        std::abort();
    }
    return 0;
}
