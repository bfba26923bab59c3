// Writing and reading a document package holding ten 1920 x 1080 pictures
// and ten texts, against zipping and unzipping the same PNG bytes with wx's
// zip classes alone.
//
//   bench_package [--rounds R]
//
// Prints the best time of each side and their ratios (package / plain zip).
// Needs a display (pictures become bitmaps).
#include "BenchToolkit.h"
#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The casts keep the low byte, so the ramps wrap round: x = 300 with seed 1 gives 317, stored as
// 61. The seed shifts all three channels, so the ten pictures differ.
wxImage picture(int seed)
{
    wxImage image(1920, 1080);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            unsigned char* p = rgb + (std::size_t(y) * 1920 + x) * 3;
            p[0] = static_cast<unsigned char>(x + seed * 17);
            p[1] = static_cast<unsigned char>(y * 2 + seed);
            p[2] = static_cast<unsigned char>((x ^ y) + seed * 5);
        }
    }
    return image;
}

// The peer: the PNG bytes written into a zip and read back, then decoded.
double plainZipRound(const std::vector<wxImage>& images)
{
    // The clock covers PNG encoding, zipping, unzipping, decoding and the making of bitmaps.
    const Clock::time_point start = Clock::now();
    wxMemoryOutputStream memory;
    {
        // The block ends the zip stream before its bytes are used. Close() writes the zip's
        // directory, without which the archive would be incomplete.
        wxZipOutputStream zip(memory);
        for (std::size_t i = 0; i < images.size(); ++i) {
            zip.PutNextEntry(wxString::Format("image%zu.png", i));
            images[i].SaveFile(zip, wxBITMAP_TYPE_PNG);
        }
        zip.Close();
    }
    Bytes bytes(std::size_t(memory.GetLength()));
    memory.CopyTo(bytes.data(), bytes.size());
    wxMemoryInputStream input(bytes.data(), bytes.size());
    wxZipInputStream zip(input);
    int decoded = 0;
    // GetNextEntry hands over a new entry that the caller must delete, and returns null after the
    // last one. It also places the stream at that entry's data, which LoadFile then reads.
    while (wxZipEntry* entry = zip.GetNextEntry()) {
        wxImage image;
        decoded += image.LoadFile(zip, wxBITMAP_TYPE_PNG) ? 1 : 0;
        // Not used further: it makes this side pay for turning the picture into a bitmap too.
        wxBitmap bitmap(image);
        delete entry;
    }
    const double took = seconds(start);
    // Compared after the time is taken. A mismatch is only reported; the round still counts.
    if (decoded != int(images.size())) {
        std::fprintf(stderr, "plain zip decoded %d pictures\n", decoded);
    }
    return took;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    // Options are read as pairs of name and value; a last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    // Runs the application's start-up by hand, since no main loop is entered; OnExit at the end is
    // its counterpart.
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // Set after the start-up, which may apply the user's locale. With "C", numbers that the C
    // library writes or reads use a point and not a comma.
    std::setlocale(LC_NUMERIC, "C");

    std::vector<wxImage> images;
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    for (int i = 0; i < 10; ++i) {
        // The same images feed the document and the plain zip, so both sides compress equal
        // pixels.
        images.push_back(picture(i));
        orvo::P<graphics::CGraphicElement> image = graphics::CGraphicImage::create();
        static_cast<graphics::CGraphicImage&>(*image).setBitmap(wxBitmap(images.back()));
        document->addElement(image);
        orvo::P<graphics::CGraphicElement> text = graphics::CGraphicText::create();
        static_cast<graphics::CGraphicText&>(*text).setText(wxString::Format("Caption number %d", i),
                                                            i % 2 == 0);
        document->addElement(text);
    }

    double packageWrite = 1e9, packageRead = 1e9, peer = 1e9;
    std::size_t packageBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point start = Clock::now();
        const Bytes bytes = graphics::CDataObjectGraphicDocument::writePackage(*document);
        packageWrite = std::min(packageWrite, seconds(start));
        packageBytes = bytes.size();
        start = Clock::now();
        // A fresh document for each round, so the count below sees the elements of one read only.
        orvo::P<graphics::CGraphicDocument> read = graphics::CGraphicDocument::create();
        graphics::CDataObjectGraphicDocument::readPackage(bytes.data(), bytes.size(), *read);
        packageRead = std::min(packageRead, seconds(start));
        // Ten pictures and ten texts make 20.
        if (read->getElementCount() != 20) {
            std::fprintf(stderr, "package read %d elements\n", read->getElementCount());
        }
        peer = std::min(peer, plainZipRound(images));
    }
    // The best write and the best read may come from different rounds: writes of 1.0 and 1.2 s
    // with reads of 0.6 and 0.5 s give 1.5 s. The peer's best is that of one whole round.
    std::printf("package write+read: %.3f s (write %.3f s, read %.3f s, %zu bytes)\n",
                packageWrite + packageRead, packageWrite, packageRead, packageBytes);
    std::printf("plain zip of the PNG bytes, write+read: %.3f s\n", peer);
    std::printf("ratio package / plain zip: %.2f\n", (packageWrite + packageRead) / peer);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
