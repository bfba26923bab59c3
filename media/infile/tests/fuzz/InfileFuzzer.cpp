// Fuzz entry point of the infile reader: any byte text either reads into an
// infile that prints again, or fails with a framework error.

#include "vantel/infilexml/InfileText.h"
#include "vantel/infilexml/InfileXml.h"

#include "orvo/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantel::infilexml;
    const orvo::String text =
        orvo::String::fromLatin1(reinterpret_cast<const char*>(data), static_cast<int>(size));
    orvo::P<CInfile> infile = newInfile();
    try {
        infile->readVideoTracklistText(text);
        infile->readAudioTracklistText(text);
        printTiXmlElement(*infile, "infile");
    } catch (const orvo::CException&) {
        // Refused input is the expected outcome for most mutations.
    }
    return 0;
}
