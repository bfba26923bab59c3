// Writing and reading a 1,000-element graphic document (names, tags, groups,
// extra data) through the base64 store, against serialising and parsing the
// same XML with wxXmlDocument alone.
//
//   bench_document_xml [--elements N] [--rounds R]
//
// Prints the best time of each side, their ratios (model / wxXmlDocument) and
// the absolute load time (goal: under 0.5 s for 1,000 elements).
#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDummy.h"

#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Everything is computed from the loop index, so two runs with the same count build the same
// content and their timings can be compared.
orvo::P<graphics::CGraphicDocument> makeDocument(int elements)
{
    orvo::P<graphics::CGraphicDocument> doc = graphics::CGraphicDocument::create();
    doc->setContentBox(graphics::CDoubleRect(0, 0, 1920, 1080));
    for (int i = 0; i < elements; ++i) {
        orvo::P<graphics::CGraphicElement> e = graphics::CGraphicDummy::create();
        e->setName(wxString::Format("element %d", i));
        // The remainder is taken before the product: element 100 gets x = 3 * 13.25 = 39.75 and y
        // = 47 * 7.5 = 352.5. The differing moduli spread the values written to the XML.
        e->setCenter(graphics::CDoublePoint(i % 97 * 13.25, i % 53 * 7.5));
        e->setSize(graphics::CDoubleSize(40 + i % 11, 30 + i % 7));
        e->setRotation(i % 360);
        e->addTag("title");
        e->addTag(wxString::Format("row%d", i % 10));
        e->addToGroup(1 + i % 5);
        e->setContentId(wxString::Format("content-%d", i));
        doc->addElement(e);
    }
    // These 20 pairs stay fixed whatever the element count, so they weigh more in a small
    // document.
    for (int i = 0; i < 20; ++i) {
        doc->getXDatas()->setInt(wxString::Format("movie%d", i), i);
        doc->getXDatas()->setString(wxString::Format("name%d", i), "menu page");
    }
    return doc;
}

std::string save(wxXmlDocument& xml)
{
    wxMemoryOutputStream out;
    xml.Save(out, wxXML_NO_INDENTATION);
    // CopyTo fills at most the size it is given, so the string gets its full length first.
    std::string bytes(std::size_t(out.GetLength()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    int elements = 1000;
    int rounds = 15;
    // Options are read in pairs. A last option without a value is ignored, and an unknown one is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--elements") == 0) {
            // atoi gives 0 for text that is not a number, which the lower bound turns into 1.
            elements = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // Declared before the document, so wxWidgets is still initialised when the document is
    // released at the end of main.
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "wx could not be initialised\n");
        return 1;
    }
    // Makes the C library's number formatting use a decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    orvo::P<graphics::CGraphicDocument> doc = makeDocument(elements);

    // Starting values in seconds, far above a real measurement; the first round replaces them, and
    // at least one round runs.
    double modelWrite = 1e9, peerWrite = 1e9, modelRead = 1e9, peerRead = 1e9;
    std::string bytes;
    for (int r = 0; r < rounds; ++r) {
        // Model: document to XML tree through the store, then to bytes.
        auto start = Clock::now();
        wxXmlDocument xml;
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "document");
        // The XML document owns the root from here and deletes it with the tree.
        xml.SetRoot(root);
        {
            orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
            doc->writeXml(root, store.get());
        }
        bytes = save(xml);
        modelWrite = std::min(modelWrite, seconds(start));

        // Peer: the same tree serialised by wxXmlDocument alone.
        start = Clock::now();
        // The model's time already contains one such save, so the write ratio shows what building
        // the tree adds: 3 ms against 2 ms gives 1.50.
        std::string again = save(xml);
        peerWrite = std::min(peerWrite, seconds(start));
        if (again != bytes) {
            std::fprintf(stderr, "serialisations differ\n");
            return 1;
        }

        // Model: parse and read the document through a fresh store.
        start = Clock::now();
        {
            // The stream reads from the string's own memory, so bytes must stay unchanged while it
            // is in use.
            wxMemoryInputStream in(bytes.data(), bytes.size());
            wxXmlDocument parsed;
            if (!parsed.Load(in)) {
                std::fprintf(stderr, "the written document does not parse\n");
                return 1;
            }
            orvo::P<graphics::CGraphicDocument> back = graphics::CGraphicDocument::create();
            orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
            back->readXml(parsed.GetRoot(), store.get());
            if (back->getElementCount() != elements) {
                std::fprintf(stderr, "read %d of %d elements\n", back->getElementCount(), elements);
                return 1;
            }
        }
        // Taken after the block closes, so destroying the parsed tree counts here as it does for
        // the peer.
        modelRead = std::min(modelRead, seconds(start));

        // Peer: parsing the same bytes alone.
        start = Clock::now();
        {
            wxMemoryInputStream in(bytes.data(), bytes.size());
            wxXmlDocument parsed;
            // The result can be ignored because the same bytes have already parsed in this round.
            parsed.Load(in);
        }
        peerRead = std::min(peerRead, seconds(start));
    }

    std::printf("document of %d elements, %zu bytes of XML, best of %d rounds\n", elements, bytes.size(),
                rounds);
    std::printf("write: model %.2f ms, wxXmlDocument %.2f ms, ratio %.2f\n", modelWrite * 1e3,
                peerWrite * 1e3, modelWrite / peerWrite);
    std::printf("read:  model %.2f ms, wxXmlDocument %.2f ms, ratio %.2f\n", modelRead * 1e3, peerRead * 1e3,
                modelRead / peerRead);
    // The time is in seconds: 0.025 prints as 25.00 ms and 0.050 of the goal.
    std::printf("load time (parse + read): %.2f ms, %.3f of the 500 ms goal\n", modelRead * 1e3,
                modelRead / 0.5);
    return 0;
}
