/*
 * Turns a page into a show in two passes: the factory first sorts the elements into layers, then
 * createInfile walks the layers in order and appends their tracks to one video list. A running
 * number goes by reference through each step; it gives a track its index and tells whether
 * anything lies below. Static layers are saved as XML and encoded as base64. With no resource
 * store set, CSplicingResources leaves marks in that XML and base64Text puts the payloads in their
 * place. The layers are filled and not cleared again, and the store is read while tracks are made,
 * so it must be set before createInfile.
 */
#include "graphics/vantel/InfileCreator.h"

#include "graphics/Base64Resources.h"
#include "graphics/XmlValues.h"
#include "orvo/EncodedStrings.h"
#include "orvo/Exceptions.h"
#include "vantel/infilexml/InfileXml.h"
#include "wxutil/WxUtil.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace graphics::vantel {

namespace ix = ::vantel::infilexml;

namespace {

// The base64 store of an embedded page document that keeps the big payloads
// out of the XML tree, where each would be a wide copy of its base64 text:
// pictures with their original bytes and memory blocks get a mark in their
// CDATA, and the saved text has each mark replaced by the payload's base64
// while the whole is encoded. The output is that of CBase64Resources.
class CSplicingResources : public CBase64Resources {
public:
    // What a mark stands for. data and size are what base64Text reads later; for a picture, bytes
    // holds a share in the source's vector, so data stays valid after writeBitmap has returned.
    struct Payload {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        CMemoryBlock block;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    CSplicingResources() : m_mark(newMark()) { setUseFileReferences(true); }

    void writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& fileName, const CPictureSource* source) override
    {
        // A named file may be written as a reference: the store decides.
        if (!bitmap.IsOk() || !source || !source->isSet() ||
            (fileName.IsOk() && !fileName.GetFullName().empty())) {
            // Without original bytes there is nothing to splice, so the base class writes the
            // bitmap as usual.
            CBase64Resources::writeBitmap(node, name, bitmap, fileName, source);
            return;
        }
        Payload payload;
        payload.bytes = source->bytes;
        payload.data = source->bytes->data();
        payload.size = source->bytes->size();
        // The extension goes on the child element that mark returns, not on the CDATA node inside
        // it.
        setXmlAttribute(mark(node, name, std::move(payload)), "extension", source->extension());
    }

    void writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block) override
    {
        // A block of any size gets a mark. For an empty one the splice writes nothing and the mark
        // simply disappears.
        Payload payload;
        payload.block = block;
        payload.data = block.getData();
        payload.size = block.getSize();
        mark(node, name, std::move(payload));
    }

    // "#<nonce>#": followed by the payload's number and "#".
    const std::string& getMark() const { return m_mark; }
    const std::vector<Payload>& getPayloads() const { return m_payloads; }

private:
    static std::string newMark()
    {
        // The number is random so that text of the page does not happen to contain the mark. Four
        // groups of eight hex digits and two "#" make 34 characters, which fit the buffer with the
        // terminator.
        std::random_device random;
        char text[40];
        std::snprintf(text, sizeof text, "#%08x%08x%08x%08x#", random(), random(), random(), random());
        return text;
    }

    wxXmlNode* mark(wxXmlNode* node, const wxString& name, Payload payload)
    {
        wxXmlNode* child = newXmlChild(node, name);
        wxXmlNode* cdata = newXmlCdataChild(child, "base64");
        // The number is the list's size before the payload is added, so it equals the payload's
        // index; adding the payload first would shift every mark by one. The first content ends in
        // "#0#".
        cdata->SetContent(wxString::Format("%s%zu#", m_mark, m_payloads.size()));
        m_payloads.push_back(std::move(payload));
        return child;
    }

    std::string m_mark;
    std::vector<Payload> m_payloads;
};

// Unpadded base64 written straight into a buffer, fed in pieces.
class CBase64Writer {
public:
    explicit CBase64Writer(char* out) : m_out(out) {}

    void write(const std::uint8_t* bytes, std::size_t count)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Up to two bytes stay in m_group between calls, so pieces of any length join without a
        // seam: one byte now and two in the next call give a single group of four characters.
        for (std::size_t i = 0; i < count; ++i) {
            m_group = (m_group << 8) | bytes[i];
            if (++m_held == 3) {
                *m_out++ = alphabet[(m_group >> 18) & 63];
                *m_out++ = alphabet[(m_group >> 12) & 63];
                *m_out++ = alphabet[(m_group >> 6) & 63];
                *m_out++ = alphabet[m_group & 63];
                m_group = 0;
                m_held = 0;
            }
        }
    }

    // The tail of one or two bytes as two or three characters; the end.
    char* finish()
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // The byte "a" (97) gives 97 >> 2 = 24 and (97 & 3) << 4 = 16, thus "YQ"; the bytes "ab"
        // give "YWI". No "=" follows, in step with base64Length.
        if (m_held == 1) {
            *m_out++ = alphabet[(m_group >> 2) & 63];
            *m_out++ = alphabet[(m_group & 3) << 4];
        } else if (m_held == 2) {
            *m_out++ = alphabet[(m_group >> 10) & 63];
            *m_out++ = alphabet[(m_group >> 4) & 63];
            *m_out++ = alphabet[(m_group & 15) << 2];
        }
        m_held = 0;
        return m_out;
    }

private:
    char* m_out;
    std::uint32_t m_group = 0;
    int m_held = 0;
};

constexpr std::size_t base64Length(std::size_t bytes)
{
    // Bits divided by 6, rounded up: 1, 2 and 3 bytes give 2, 3 and 4 characters, and 0 gives 0.
    return (bytes * 8 + 5) / 6;
}

// Standard base64 of the saved document, each mark of the store replaced by
// its payload's base64, as a String of one Latin-1 character per byte.
orvo::String base64Text(const wxMemoryOutputStream& saved, const CSplicingResources* store)
{
    const wxStreamBuffer* buffer = saved.GetOutputStreamBuffer();
    // A view of the stream's own buffer, not a copy, so the stream must stay unchanged while the
    // text is used.
    const std::string_view text(static_cast<const char*>(buffer->GetBufferStart()),
                                static_cast<std::size_t>(saved.GetLength()));
    struct Splice {
        std::size_t at;
        std::size_t length;
        const CSplicingResources::Payload* payload;
    };
    std::vector<Splice> splices;
    std::size_t total = text.size();
    if (store && !store->getPayloads().empty()) {
        const std::string& mark = store->getMark();
        // Marks are found from front to back, which leaves the splices in ascending order; the
        // writing loop below relies on that.
        for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + 1)) {
            std::size_t end = at + mark.size();
            std::size_t index = 0;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                index = index * 10 + static_cast<std::size_t>(text[end++] - '0');
            }
            // Only a complete mark with a known number counts. Anything else stays in the text as
            // it is.
            if (end >= text.size() || text[end] != '#' || index >= store->getPayloads().size()) {
                continue;
            }
            const CSplicingResources::Payload& payload = store->getPayloads()[index];
            splices.push_back(Splice{at, end + 1 - at, &payload});
            // The mark's length goes out and the payload's base64 comes in. A mark of 36
            // characters for 300 bytes changes the total by 400 - 36 = 364. The payload is encoded
            // twice in the end, once here as XML text and again with the whole document.
            total = total - (end + 1 - at) + base64Length(payload.size);
        }
    }
    const std::size_t length = base64Length(total);
    // The string below takes its size as an int, so a longer result is refused before any memory
    // is taken.
    if (length > std::size_t(INT_MAX)) {
        throw orvo::CError("page document too large to embed");
    }
    struct FreeText {
        void operator()(char* text) const { ::operator delete(text); }
    };
    // Raw operator new, matched by FreeText, holds the buffer until the string adopts it; the
    // extra byte is for the terminator.
    std::unique_ptr<char, FreeText> out(static_cast<char*>(::operator new(length + 1)));
    CBase64Writer writer(out.get());
    const auto writeText = [&writer](std::string_view part) {
        writer.write(reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
    };
    std::size_t from = 0;
    for (const Splice& splice : splices) {
        writeText(text.substr(from, splice.at - from));
        // The payload's own base64 in chunks of whole groups.
        constexpr std::size_t kChunk = 3 * 16 * 1024;
        const CSplicingResources::Payload& payload = *splice.payload;
        // A full chunk is 49152 bytes, a multiple of 3, so it encodes to 65536 characters with no
        // partial group in the middle of a payload. Only the last chunk may end in one.
        for (std::size_t done = 0; done < payload.size; done += kChunk) {
            const std::size_t count = std::min(kChunk, payload.size - done);
            const std::unique_ptr<char[]> chunk(wxutil::encodeBase64(payload.data + done, count));
            if (!chunk) {
                throw std::bad_alloc();
            }
            // The length is cut to the unpadded characters, as counted in the total: 4 bytes pass
            // on 6 characters and no "=".
            writeText(std::string_view(chunk.get(), base64Length(count)));
        }
        from = splice.at + splice.length;
    }
    // The text after the last mark, or the whole text when there was none.
    writeText(text.substr(from));
    char* end = writer.finish();
    *end = '\0';
    const int size = static_cast<int>(end - out.get());
    orvo::P<orvo::IString> adopted = orvo::createObject<orvo::CLatin1String>(out.get(), size, orvo::kAdopt);
    // Released only after the string exists: if creating it throws, the buffer still belongs to
    // out.
    out.release();
    return orvo::String(std::move(adopted));
}

// A track list's first track covers the picture when it is placed at the
// origin and its extents are unset (0) or whole.
bool coversPicture(const ix::CTrack& track)
{
    // Extents are fractions of the picture: 0 or less is unset, 1 or more is whole, and 0.5 leaves
    // part of it uncovered.
    const auto whole = [](double extent) { return extent <= 0 || extent >= 1; };
    return track.getX() <= 0 && track.getY() <= 0 && whole(track.getWidth()) && whole(track.getHeight());
}

} // namespace

CInfileCreator::CInfileCreator(CGraphicDocument* document, IInfileFactory* factory)
    : m_document(document), m_layers(newLayers()), m_factory(factory)
{
}

CInfileCreator::~CInfileCreator() = default;

void CInfileCreator::setResourceStore(IResourceOutputStore* store)
{
    m_store = store;
}

orvo::P<ix::CInfile> CInfileCreator::createInfile(double duration, const CDoubleSize& renderSize)
{
    if (!m_factory) {
        throw orvo::CError("infile creator has no factory");
    }
    // The factory may change the page while it places: the count is read
    // again every time.
    for (std::int32_t i = 0; i < m_document->getElementCount(); ++i) {
        m_factory->placeElement(this, m_layers.get(), m_document->getElement(i).get(),
                                m_document->getContentBox());
    }
    m_renderSize = renderSize;

    const orvo::P<ix::CInfile> show = ix::newInfile();
    const orvo::P<ix::CVideoTracklist> video = show->getVideoTracklist();
    video->setId("video");
    video->setDuration(duration);
    const orvo::P<ix::CAudioTracklist> audio = show->getAudioTracklist();
    audio->setId("audio");
    audio->setDuration(duration);
    const orvo::P<ix::CTrack> sound = ix::newTrack(0, 0, duration);
    sound->setItem(ix::newSilentAudio(duration).get());
    audio->addTrack(sound.get());

    std::int32_t number = 0;
    // True while the last layer handled was a movie layer. A static layer, movie, movie order gets
    // one merge filter before the second movie and one after the loop; a static layer in between
    // resets the flag and no merge is added there.
    bool afterMovie = false;
    for (std::size_t i = 0; i < m_layers->getLayers().size(); ++i) {
        const orvo::P<CGraphicLayer> layer = m_layers->getLayers()[i];
        if (layer->getKind() == 0) {
            addStaticLayer(layer.get(), video.get(), number, duration);
            afterMovie = false;
        } else if (layer->getKind() == 1) {
            if (number > 1 && afterMovie) {
                addMergeFilter(video.get(), number, duration);
            }
            addMovieLayer(layer.get(), show.get(), video.get(), number, duration);
            afterMovie = true;
        }
    }
    // A movie that is the show's only track has nothing to merge with, hence the test for more
    // than one.
    if (number > 1 && afterMovie) {
        addMergeFilter(video.get(), number, duration);
    }
    return show;
}

void CInfileCreator::addStaticLayer(CGraphicLayer* layer, ix::CVideoTracklist* tracks, std::int32_t& number,
                                    double duration)
{
    const orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    // The same content box as the page keeps the elements' page coordinates valid in the temporary
    // document.
    document->setContentBox(m_document->getContentBox());
    document->beginUpdate();
    for (const orvo::P<CGraphicElement>& element : layer->getElements()) {
        document->addElement(element);
    }
    document->endUpdate();
    writeGraphicDocument(document.get(), tracks, number, duration);
}

void CInfileCreator::addMovieLayer(CGraphicLayer* layer, ix::CInfile* show, ix::CVideoTracklist* tracks,
                                   std::int32_t& number, double duration)
{
    if (layer->isEmpty()) {
        return;
    }
    // Only the layer's first element is rendered. If it does not carry the IElement mark, no track
    // is added and the number stays as it was.
    CGraphicElement* element = layer->getElements().front().get();
    if (!orvo::dynamicCast<IElement>(element)) {
        return;
    }
    const CDoubleRect box = m_document->getContentBox();
    // Page to render pixels: the content box's corner goes to (0, 0) first,
    // then the box is scaled to the render size.
    CMatrixStack matrices;
    // With a 720 x 405 box at (10, 20) and a render size of 1440 x 810 the factor is 2: the page
    // point (370, 20) moves to (360, 0) and then scales to (720, 0).
    matrices.push(
        CTransformMatrix::scaling(m_renderSize.width / box.width, m_renderSize.height / box.height));
    const CDoublePoint corner = box.getAnchor(0);
    matrices.push(CTransformMatrix::translation(-corner.x, -corner.y));
    // The movie gets a list of its own, so its first track can be examined before anything is
    // added to the show's list.
    const orvo::P<ix::CVideoTracklist> movie = ix::newVideoTracklist();
    m_factory->createMovieTracks(this, show, movie.get(), element, matrices, duration, m_renderSize);
    // With nothing below it, a movie that leaves part of the picture open needs a background. The
    // black frame is added ahead of the movie's tracks, which puts it at the bottom.
    if (number == 0 && (movie->isEmpty() || !coversPicture(*movie->getTrack(0)))) {
        addBlackFrame(tracks, number, duration);
    }
    for (int i = 0; i < movie->getTrackCount(); ++i) {
        const orvo::P<ix::CTrack> track = movie->getTrack(i);
        // The index the factory gave counts within its own list and is replaced. After a black
        // frame, two movie tracks become 1 and 2, and number ends at 3.
        track->setIndex(number++);
        tracks->addTrack(track.get());
    }
}

void CInfileCreator::writeGraphicDocument(CGraphicDocument* document, ix::CVideoTracklist* tracks,
                                          std::int32_t& number, double duration)
{
    orvo::String pluginData;
    {
        // Declared outside the tree's scope because base64Text still needs the payloads after the
        // tree is gone. With a store of the creator's it stays null and the saved text is encoded
        // without splicing.
        orvo::P<CSplicingResources> embedded;
        wxMemoryOutputStream saved;
        {
            // The tree goes before the text is encoded: its texts take four
            // bytes a character. Without a store of the creator's, the
            // temporary one keeps big payloads out of it.
            wxXmlDocument xml;
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
            // The document takes ownership of the root, so it is not deleted here.
            xml.SetRoot(root);
            if (!m_store) {
                embedded = orvo::createObject<CSplicingResources>();
            }
            document->writeXml(root, m_store ? m_store.get() : embedded.get());
            xml.Save(saved, 1);
        }
        pluginData = base64Text(saved, embedded.get());
    }
    const orvo::P<ix::CTrack> track = ix::newTrack(number, 0, duration);
    const orvo::P<ix::CAuthoringFilter> filter = newAuthoringFilter(duration);
    filter->setSkinPath(orvo::String(orvo::null));
    filter->setPluginData(pluginData);
    // Only the bottom track goes without alpha; those above must let the tracks below show
    // through.
    filter->setNoAlpha(number == 0);
    track->setItem(filter.get());
    tracks->addTrack(track.get());
    if (m_factory) {
        // Called once the filter has its data and its place in the list, so the factory sees it
        // complete.
        m_factory->filterCreated(filter.get(), m_store.get());
    }
    // Raised last, since the track's index and the alpha test above use the old value.
    ++number;
}

void CInfileCreator::addBlackFrame(ix::CVideoTracklist* tracks, std::int32_t& number, double duration)
{
    // addMovieLayer calls this only while number is 0, so there the frame takes index 0 and the
    // movie's tracks start at 1.
    const orvo::P<ix::CTrack> track = ix::newTrack(number++, 0, duration);
    track->setItem(newBlackFrameFilter(duration).get());
    tracks->addTrack(track.get());
}

void CInfileCreator::addMergeFilter(ix::CVideoTracklist* tracks, std::int32_t& number, double duration)
{
    // createInfile calls this only with at least two tracks in the list, so the filter's index
    // there is 2 or higher.
    const orvo::P<ix::CTrack> track = ix::newTrack(number++, 0, duration);
    track->setItem(newMergeFilter(duration).get());
    tracks->addTrack(track.get());
}

orvo::P<CGraphicLayers> newLayers()
{
    return orvo::createObject<CGraphicLayers>();
}

} // namespace graphics::vantel
