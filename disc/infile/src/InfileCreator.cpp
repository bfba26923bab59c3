#include "graphics/vantel/InfileCreator.h"

#include "graphics/Base64Resources.h"
#include "orvo/Exceptions.h"
#include "vantel/infilexml/InfileXml.h"
#include "wxutil/WxUtil.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <climits>
#include <memory>
#include <new>

namespace graphics::vantel {

namespace ix = ::vantel::infilexml;

namespace {

// Standard base64 of the bytes as a String of one Latin-1 character each:
// the text takes a byte per character, not the four of a wxString.
orvo::String base64Text(const wxMemoryOutputStream& saved)
{
    const wxStreamBuffer* buffer = saved.GetOutputStreamBuffer();
    const auto* bytes = static_cast<const unsigned char*>(buffer->GetBufferStart());
    const std::size_t count = static_cast<std::size_t>(saved.GetLength());
    if ((count + 2) / 3 * 4 > std::size_t(INT_MAX)) {
        throw orvo::CError("page document too large to embed");
    }
    const std::unique_ptr<char[]> text(wxutil::encodeBase64(bytes, count));
    if (!text) {
        throw std::bad_alloc();
    }
    return orvo::String::fromLatin1(text.get(), static_cast<int>((count * 8 + 5) / 6));
}

// A track list's first track covers the picture when it is placed at the
// origin and its extents are unset (0) or whole.
bool coversPicture(const ix::CTrack& track)
{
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
    if (number > 1 && afterMovie) {
        addMergeFilter(video.get(), number, duration);
    }
    return show;
}

void CInfileCreator::addStaticLayer(CGraphicLayer* layer, ix::CVideoTracklist* tracks, std::int32_t& number,
                                    double duration)
{
    const orvo::P<CGraphicDocument> document = CGraphicDocument::create();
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
    CGraphicElement* element = layer->getElements().front().get();
    if (!orvo::dynamicCast<IElement>(element)) {
        return;
    }
    const CDoubleRect box = m_document->getContentBox();
    CMatrixStack matrices;
    matrices.push(CTransformMatrix::translationTo(box.getAnchor(0)));
    matrices.push(
        CTransformMatrix::scaling(m_renderSize.width / box.width, m_renderSize.height / box.height));
    const orvo::P<ix::CVideoTracklist> movie = ix::newVideoTracklist();
    m_factory->createMovieTracks(this, show, movie.get(), element, matrices, duration, m_renderSize);
    if (number == 0 && (movie->isEmpty() || !coversPicture(*movie->getTrack(0)))) {
        addBlackFrame(tracks, number, duration);
    }
    for (int i = 0; i < movie->getTrackCount(); ++i) {
        const orvo::P<ix::CTrack> track = movie->getTrack(i);
        track->setIndex(number++);
        tracks->addTrack(track.get());
    }
}

void CInfileCreator::writeGraphicDocument(CGraphicDocument* document, ix::CVideoTracklist* tracks,
                                          std::int32_t& number, double duration)
{
    orvo::String pluginData;
    {
        wxMemoryOutputStream saved;
        {
            // The tree goes before the text is encoded: its texts take four
            // bytes a character.
            wxXmlDocument xml;
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
            xml.SetRoot(root);
            orvo::P<IResourceOutputStore> store = m_store;
            if (!store) {
                const orvo::P<CBase64Resources> embedded = CBase64Resources::create();
                embedded->setUseFileReferences(true);
                store = embedded;
            }
            document->writeXml(root, store.get());
            xml.Save(saved, 1);
        }
        pluginData = base64Text(saved);
    }
    const orvo::P<ix::CTrack> track = ix::newTrack(number, 0, duration);
    const orvo::P<ix::CAuthoringFilter> filter = newAuthoringFilter(duration);
    filter->setSkinPath(orvo::String(orvo::null));
    filter->setPluginData(pluginData);
    filter->setNoAlpha(number == 0);
    track->setItem(filter.get());
    tracks->addTrack(track.get());
    if (m_factory) {
        m_factory->filterCreated(filter.get(), m_store.get());
    }
    ++number;
}

void CInfileCreator::addBlackFrame(ix::CVideoTracklist* tracks, std::int32_t& number, double duration)
{
    const orvo::P<ix::CTrack> track = ix::newTrack(number++, 0, duration);
    track->setItem(newBlackFrameFilter(duration).get());
    tracks->addTrack(track.get());
}

void CInfileCreator::addMergeFilter(ix::CVideoTracklist* tracks, std::int32_t& number, double duration)
{
    const orvo::P<ix::CTrack> track = ix::newTrack(number++, 0, duration);
    track->setItem(newMergeFilter(duration).get());
    tracks->addTrack(track.get());
}

orvo::P<CGraphicLayers> newLayers()
{
    return orvo::createObject<CGraphicLayers>();
}

} // namespace graphics::vantel
