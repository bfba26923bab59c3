// The disc-menu XML and the page-to-infile converter, timed in the same run
// against bounds of their own:
//   write_read <ms> <ratio>: a content of 40 infiles of 20 chapters and 12
//     pages of 12 buttons written to text and read back, against TinyXML
//     parsing and printing the same text alone (aim <= 2.0);
//   page_convert <ms> <MB> <ratio>: a page of 30 elements with a
//     20-megapixel picture converted, with the peak of the heap in use
//     above the start and its ratio to the embedded base64 text (aim <= 3.0).
//
//   disc_xml_bench [--quick] [write_read | page_convert]

#include "graphics/Base64Resources.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicShape.h"
#include "graphics/vantel/InfileCreator.h"
#include "vantel/infilexml/InfileXml.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <tinyxml.h>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/xml/xml.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

namespace dm = yrk::discmenuxml;
namespace ix = vantel::infilexml;
using Clock = std::chrono::steady_clock;

// A copy of the text (a String of a plain char pointer only borrows it).
orvo::String own(const std::string& text)
{
    return orvo::String::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// One show with six video tracks that start every 4 and last 5, so neighbours overlap by 1: the
// second begins at 4 while the first runs to 5. A single silent track is the audio. The index only
// varies the clip's name.
orvo::P<ix::CInfile> show(int index)
{
    const orvo::P<ix::CInfile> made = ix::newInfile();
    made->getVideoTracklist()->setId("video");
    made->getAudioTracklist()->setId("audio");
    for (int i = 0; i < 6; ++i) {
        const orvo::P<ix::CTrack> track = ix::newTrack(i, 4.0 * i, 5);
        const std::string src = "file:///home/user/clips/movie" + std::to_string(index) + ".mp4";
        track->setItem(ix::newVideo(0, 5, own(src)).get());
        made->getVideoTracklist()->addTrack(track.get());
    }
    const orvo::P<ix::CTrack> sound = ix::newTrack(0, 0, 24);
    sound->setItem(ix::newSilentAudio(24).get());
    made->getAudioTracklist()->addTrack(sound.get());
    return made;
}

orvo::P<dm::CAction> action(dm::ActionType type, const std::string& target)
{
    const orvo::P<dm::CAction> made = orvo::createObject<dm::CAction>();
    made->setType(type);
    made->setTarget(own(target));
    return made;
}

// Builds the content that both sides of write_read work on. The ids are the links: pages and play
// actions name infiles as "movie" and a number, and must stay within the 40 made in the first
// loop.
orvo::P<dm::CContent> makeContent()
{
    const orvo::P<dm::CContent> content = orvo::createObject<dm::CContent>();
    content->getDisplaySettings()->setFormat(dm::kDvd);
    content->getDisplaySettings()->setAspect(dm::kAspect169);
    for (int i = 0; i < 40; ++i) {
        const orvo::P<dm::CInfile> infile = orvo::createObject<dm::CInfile>();
        infile->setId(own("movie" + std::to_string(i)));
        infile->setTitle(own("Holiday part " + std::to_string(i)));
        infile->setVideoWidth(720);
        infile->setVideoHeight(576);
        for (int c = 0; c < 20; ++c) {
            infile->addChapter(12.5 * c);
        }
        infile->setInfile(show(i).get());
        content->getInfiles()->addInfile(infile.get());
    }
    for (int p = 0; p < 12; ++p) {
        const orvo::P<dm::CPage> page = orvo::createObject<dm::CPage>();
        // The first page is "mainpage" and the rest are page1 to page11. The id also prefixes the
        // button ids, so the focused id set below names a button that the inner loop adds later.
        const std::string id = p == 0 ? "mainpage" : "page" + std::to_string(p);
        page->setId(own(id));
        page->setFocusedId(own(id + ".button0"));
        page->getBackground()->setInfileId(own("movie" + std::to_string(p)));
        page->getHover()->setInfileId(own(id + "_hover"));
        for (int b = 0; b < 12; ++b) {
            const orvo::P<dm::CButton> button = orvo::createObject<dm::CButton>();
            const std::string name = id + ".button" + std::to_string(b);
            button->setId(own(name));
            // Fractions of the page here, pixels of a 720 x 576 picture in the states: 0.05 x 720
            // is 36, 0.1 x 576 is about 58, and 0.06 by 0.08 is about 43 by 46. The twelfth button
            // ends at 0.05 + 0.77 + 0.06 = 0.88, still inside the page.
            button->setRect(0.05 + 0.07 * b, 0.1, 0.06, 0.08);
            for (dm::StateKind kind : {dm::kStateNormal, dm::kStateHover}) {
                const orvo::P<dm::CState> state = orvo::createObject<dm::CState>();
                state->setState(kind);
                state->setSrc(own("file:///tmp/job/" + name + ".png"));
                state->setRect(36 + 50 * b, 58, 43, 46);
                button->addState(state.get());
            }
            // A play action names its show by infile id, so its target stays empty. The select
            // actions below carry a button id as the target instead.
            const orvo::P<dm::CAction> play = action(dm::kActionPlay, "");
            play->setInfileId(own("movie" + std::to_string(b)));
            button->addOnSelectAction(play.get());
            // The buttons form a ring. Adding 11 instead of subtracting 1 keeps the remainder from
            // going negative: button 0 goes left to 11, and button 11 goes right to 0. Up and down
            // repeat left and right.
            const std::string left = id + ".button" + std::to_string((b + 11) % 12);
            const std::string right = id + ".button" + std::to_string((b + 1) % 12);
            button->addOnLeftAction(action(dm::kActionSelect, left).get());
            button->addOnRightAction(action(dm::kActionSelect, right).get());
            button->addOnUpAction(action(dm::kActionSelect, left).get());
            button->addOnDownAction(action(dm::kActionSelect, right).get());
            page->addButton(button.get());
        }
        page->getPalette()->setEntry(0, 0xFF202020u);
        page->getPalette()->setEntry(1, 0xFFFFFF00u);
        content->getMenu()->getPages()->addPage(page.get());
    }
    return content;
}

std::string latin1Bytes(const orvo::String& text)
{
    // The named local keeps the converted bytes alive while they are copied. The size is passed
    // along, so the copy does not depend on a terminating zero.
    const orvo::String latin = text.toLatin1();
    return std::string(static_cast<const char*>(latin->getData()),
                       static_cast<std::size_t>(latin->getDataSize()));
}

// The mean over the runs, in milliseconds, not the best of them. `runs` must be above zero, since
// it is the divisor.
template <class F> double msPerRun(int runs, F&& f)
{
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        f();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// Sorts each top-level element into a static layer of its own kind.
class CStaticFactory : public orvo::CObject, public graphics::vantel::IInfileFactory {
public:
    void placeElement(graphics::vantel::IInfileCreator*, graphics::CGraphicLayers* layers,
                      graphics::CGraphicElement* element, const graphics::CDoubleRect&) override
    {
        layers->getOrAddLayer(0)->addElement(element);
    }
    // Left empty because the page of this bench holds one picture and plain shapes, with no movie
    // to make tracks for.
    void createMovieTracks(graphics::vantel::IInfileCreator*, ix::CInfile*, ix::CVideoTracklist*,
                           graphics::CGraphicElement*, const graphics::CMatrixStack&, double,
                           const graphics::CDoubleSize&) override
    {
    }
    void filterCreated(ix::CAuthoringFilter* filter, graphics::IResourceOutputStore*) override
    {
        // Adds up the embedded data of the filters, which is what the heap peak is measured
        // against. Parameters of other kinds give null in the cast and are skipped. The sum is
        // never reset, so a factory serves one conversion.
        for (int i = 0; i < filter->getParamCount(); ++i) {
            if (const auto* data = orvo::dynamicCast<ix::CPassThrough>(filter->getParam(i).get())) {
                encodedBytes += static_cast<std::size_t>(data->getValue()->getDataSize());
            }
        }
    }
    std::size_t encodedBytes = 0;
};

// Both fields are needed: glibc serves large requests by mapping them separately, and those bytes
// appear in hblkhd, not in uordblks. Buffers the size of a picture would otherwise be missed.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void writeRead(int runs)
{
    const orvo::P<dm::CContent> content = makeContent();
    // TinyXML gets this text ready made, so making it costs neither side. Our own loop writes the
    // content again in each run, because writing is part of what it measures.
    const std::string text = latin1Bytes(content->toString());
    const double ours = msPerRun(runs, [&] {
        const orvo::P<dm::CContent> read = dm::CContent::fromString(content->toString());
        // The number of pages built by makeContent. A round trip that loses pages stops the bench
        // instead of giving a good time; change both together.
        if (read->getMenu()->getPages()->getPageCount() != 12) {
            std::abort();
        }
    });
    const double tiny = msPerRun(runs, [&] {
        TiXmlDocument document;
        // The text is Latin-1, so the parser is told not to treat it as UTF-8.
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        TiXmlPrinter printer;
        printer.SetIndent("\t");
        document.Accept(&printer);
        if (printer.Size() == 0) {
            std::abort();
        }
    });
    std::printf("write_read %.2f %.2f\n", ours, ours / tiny);
}

// The page is built first and left out of the figures. Then the heap in use is noted, the
// conversion runs once while a second thread samples the heap, and the growth is set against the
// bytes the factory counted.
void pageConvert()
{
    // page_convert: peak heap sampled by a watcher thread.
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    // One page unit for each pixel of the picture, which thus fills the page.
    page->setContentBox(graphics::CDoubleRect(0, 0, 5472, 3648));
    {
        // 5472 x 3648 is 19,961,856 pixels, or nearly 60 MB of RGB. The block frees this buffer,
        // the first image and the XML node before the heap is first read; only the image read back
        // lives on in the page.
        wxImage picture(5472, 3648);
        unsigned char* rgb = picture.GetData();
        for (std::size_t i = 0, n = std::size_t(5472) * 3648 * 3; i < n; ++i) {
            // Smooth shades with some grain, like a photograph.
            const std::size_t pixel = i / 3;
            const std::size_t x = pixel % 5472;
            const std::size_t y = pixel / 5472;
            // The grain keeps the picture from compressing to almost nothing, which would make the
            // embedded text unlike a photograph's. Pixel 1 has x = 1 and y = 0, and its product
            // shifted by 29 is 4, so its bytes are 4, 44 and 84. The mask wraps larger sums into a
            // byte.
            rgb[i] = static_cast<unsigned char>(
                (x / 23 + y / 17 + (i % 3) * 40 + ((pixel * 2654435761u) >> 29)) & 255);
        }
        // Through a document store once, as a page read from a file has it:
        // the picture keeps the bytes it was decoded from.
        const orvo::P<graphics::CGraphicImage> drawn = orvo::createObject<graphics::CGraphicImage>(
            graphics::CDoubleRect(0, 0, 5472, 3648), wxBitmap(picture));
        wxXmlNode node(wxXML_ELEMENT_NODE, "image");
        drawn->writeXml(&node, graphics::CBase64Resources::create().get());
        const orvo::P<graphics::CGraphicImage> read = orvo::createObject<graphics::CGraphicImage>();
        read->readXml(&node, graphics::CBase64Resources::create().get());
        page->addElement(read);
    }
    // Starts at 1 because the picture is the first element: 29 shapes make up the 30.
    for (int i = 1; i < 30; ++i) {
        page->addElement(graphics::CGraphicShape::create(graphics::CDoubleRect(40.0 * i, 30, 35, 25),
                                                         *wxBLACK_PEN, *wxRED_BRUSH));
    }
    // Free memory left from building the page goes back to the system. The starting value is read
    // only after that, with the page complete, so the page itself is not charged to the
    // conversion.
    malloc_trim(0);
    const std::size_t before = heapInUse();
    std::atomic<bool> running{true};
    // Starts at the first reading and is only ever replaced by the larger of two values, so the
    // unsigned subtraction at the end cannot wrap.
    std::atomic<std::size_t> peak{before};
    std::thread watcher([&] {
        while (running.load()) {
            peak.store(std::max(peak.load(), heapInUse()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const orvo::P<CStaticFactory> factory = orvo::createObject<CStaticFactory>();
    const auto start = Clock::now();
    {
        const orvo::P<graphics::vantel::CInfileCreator> creator =
            orvo::createObject<graphics::vantel::CInfileCreator>(page.get(), factory.get());
        const orvo::P<ix::CInfile> converted = creator->createInfile(10, graphics::CDoubleSize(720, 576));
        // A sample of its own while the creator and the finished infile are both alive; the end of
        // the block releases them. That release still falls within the measured time.
        peak.store(std::max(peak.load(), heapInUse()));
    }
    const double convertMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The flag has to be cleared before the join, or the watcher would never leave its loop. The
    // peak is read after the join, when no other thread writes it.
    running.store(false);
    watcher.join();
    const double peakBytes = static_cast<double>(peak.load() - before);
    // The ratio is printed as 0.00 when the factory saw no embedded data. With 40 MB of it and a
    // peak of 100 MB it would be 2.50.
    std::printf("page_convert %.1f %.1f %.2f\n", convertMs, peakBytes / (1024.0 * 1024.0),
                factory->encodedBytes ? peakBytes / static_cast<double>(factory->encodedBytes) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            // Any other argument is taken as the name of a part, and the last one given counts. A
            // name that matches neither part runs nothing.
            only = argv[i];
        }
    }
    const auto wanted = [only](const char* part) { return !only || std::strcmp(only, part) == 0; };
    // Shuts wx down again in its destructor, on each way out of main after this point.
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "wx could not start\n");
        return 1;
    }
    // Beyond BMP, wxImage reads and writes only formats whose handlers are registered, and the
    // picture of page_convert is encoded and decoded on its way into the page.
    wxInitAllImageHandlers();
    // Only write_read is repeated; page_convert runs once with or without --quick.
    const int runs = quick ? 2 : 8;

    if (wanted("write_read")) {
        writeRead(runs);
    }
    if (wanted("page_convert")) {
        pageConvert();
    }
    return 0;
}
