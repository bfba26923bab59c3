// Reading 10,000 generated "param" elements (the eight kinds, ranges and
// value lists) through CPluginParams::readFromXml, against walking the same
// nodes and reading their three attributes and their content.
//
//   plugin_params_bench [--params N] [--rounds R]
//
// Prints "params_read <ms> <walk ms> <ratio>" with the best round of each
// side (aim: ratio at most 3).
#include "halv/PluginParams.h"

#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Cycles through eight kinds and three forms of attributes. As 8 and 3 share no factor, every
// pairing of the two turns up once in 24 elements.
std::string paramsDocument(int count)
{
    static const char* const kinds[] = {"fivepoints", "turn", "move",    "clock",
                                        "count",      "size", "forward", "fadein"};
    std::string text = "<params>";
    for (int i = 0; i < count; ++i) {
        const int kind = i % 8;
        std::string attributes;
        switch (i % 3) {
        case 0:
            // The upper bound is never below 8 and the default runs from 1 to 7, so the default
            // always lies in the range. Element 0 gets range "1,8" and default "1".
            attributes = "range=\"1," + std::to_string(8 + i % 120) + "\" default=\"" +
                         std::to_string(1 + i % 7) + "\"";
            break;
        case 1:
            // The default is 0 or 1, and both are in the list.
            attributes = "values=\"0,1,2,3,5,7\" default=\"" + std::to_string(i % 2) + "\"";
            break;
        default:
            // Range and list together: 7 and 9 lie outside 0 to 4, so the list adds to the range.
            // Element 2 gets default "2".
            attributes = "range=\"0,4\" values=\"7,9\" default=\"" + std::to_string(i % 5) + "\"";
            break;
        }
        text += "<param " + attributes + ">" + kinds[kind] + "</param>";
    }
    return text + "</params>";
}

} // namespace

int main(int argc, char** argv)
{
    int count = 10000;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--params") == 0) {
            count = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // Keeps wx initialized until main returns. It is declared before the document and the stream,
    // so they are destroyed first.
    wxInitializer wx;
    wxXmlDocument document;
    wxStringInputStream input(wxString::FromUTF8(paramsDocument(count)));
    // Parsed once, ahead of the clock, so both sides walk the same finished tree and parsing is in
    // neither time.
    if (!document.Load(input)) {
        std::fprintf(stderr, "the generated document does not parse\n");
        return 1;
    }

    double best = std::numeric_limits<double>::max();
    double bestWalk = std::numeric_limits<double>::max();
    // Takes in a size from everything that is read, so the compiler cannot drop the work as
    // unused.
    std::size_t checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
            // A new object for each element, so its creation is part of the measured time.
            const orvo::P<halv::CPluginParams> parameter = halv::newPluginParams();
            parameter->readFromXml("Bench", node);
            checksum += parameter->getValidValues().size();
        }
        best = std::min(best, milliseconds(start));

        start = Clock::now();
        for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
            // An attribute that is missing, such as "values" in the first form, yields the empty
            // default and adds 0.
            checksum += node->GetNodeContent().size() + node->GetAttribute("range", wxString()).size() +
                        node->GetAttribute("values", wxString()).size() +
                        node->GetAttribute("default", wxString()).size();
        }
        bestWalk = std::min(bestWalk, milliseconds(start));
    }
    // The lower limit of 1e-6 ms keeps the ratio finite if the walk is too short for the clock to
    // measure.
    std::printf("params_read %.2f %.2f %.2f\n", best, bestWalk, best / std::max(bestWalk, 1e-6));
    // Goes to standard error so that standard output holds just the result line.
    std::fprintf(stderr, "checksum %zu\n", checksum);
    return 0;
}
