/*
 * Lets a graph builder and its encoder work in a slave process by sending numbered function calls
 * through a shared process manager. The encoder settings travel as XML text inside call
 * parameters; the read functions here turn that text back into structures. Listeners cannot
 * travel, so each video entry carries its position as an id, and the encoder keeps a map from id
 * to listener. build() obtains the encoder's handle from the slave, and run() then starts the
 * encode and serves the slave's callbacks until a result or an abort ends it. Each exchange holds
 * the manager's lock from its first packet to its last.
 */
#include "wem/slv/BoxedGraphBuilder.h"

#include "Text.h"

#include "vantel/juxstatus/StatusImages.h"

#include <tinyxml.h>

#include <charconv>
#include <cstring>

namespace wem::slv {

namespace {

// Holds the request lock for one exchange.
class CRequest {
public:
    // The destructor unlocks, so the lock is also released when a send or receive throws. Only a
    // reference is stored, so the manager must outlive the request.
    explicit CRequest(CProcessManager& manager) : m_manager(manager) { m_manager.lock(); }
    ~CRequest() { m_manager.unlock(); }
    CRequest(const CRequest&) = delete;
    CRequest& operator=(const CRequest&) = delete;

private:
    CProcessManager& m_manager;
};

std::string printed(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    document.Accept(&printer);
    return printer.Str();
}

// The printed bytes as characters, one a byte.
orvo::String asCharacters(const std::string& bytes)
{
    // UTF-8 bytes are not decoded here: an e with an acute accent, bytes C3 A9, becomes the two
    // characters U+00C3 and U+00A9. asBytes() joins them back into the same two bytes, so the XML
    // crosses unchanged.
    return orvo::String::fromLatin1(bytes.data(), int(bytes.size()));
}

// Back from characters to bytes; characters above 0xFF cannot have come from
// a byte and read as '?'.
std::string asBytes(const orvo::String& text)
{
    std::string in = utf8(text);
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
            // A two-byte sequence holds five bits and then six. For C3 83 that is 3 << 6 | 3 =
            // 0xC3, the original byte. C4 80 gives 0x100, which is no byte and becomes one '?'.
            unsigned code = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? char(code) : '?';
            i += 2;
        } else {
            out += '?';
            ++i;
            // Skipping the continuation bytes makes a longer character count once: E2 82 AC yields
            // a single '?', not three.
            while (i < in.size() && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) {
                ++i;
            }
        }
    }
    return out;
}

// A null value is written as an empty attribute, so the reader gets an empty text for it and not
// null.
void setText(TiXmlElement& element, const char* name, const char* value)
{
    element.SetAttribute(name, value ? value : "");
}

// A missing attribute, a text that does not start with a number and a number beyond 32 bits all
// give 0. Only the leading number counts, so "12x" reads as 12.
std::int32_t intAttribute(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    if (!text) {
        return 0;
    }
    std::int32_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// The attribute's text kept in `texts`, or null when absent.
const char* keptAttribute(const TiXmlElement& element, const char* name, std::deque<std::string>& texts)
{
    const char* text = element.Attribute(name);
    if (!text) {
        return nullptr;
    }
    // The parsed document dies when the read function returns, so the text is copied. A deque
    // leaves its existing elements in place when it grows at the end; in a vector, a short string
    // could move and the pointers handed out earlier would dangle.
    texts.emplace_back(text);
    return texts.back().c_str();
}

// Succeeds only if the XML parses and the root element has the expected name, so video text given
// to the audio reader is refused. The legacy encoding makes the parser take the text byte by byte.
bool parse(const orvo::String& text, const char* rootName, TiXmlDocument& document)
{
    std::string bytes = asBytes(text);
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !document.Error() && document.RootElement() &&
           std::strcmp(document.RootElement()->Value(), rootName) == 0;
}

} // namespace

orvo::String writeVideoEncoderInfo(const std::vector<VideoEncoderInfo>& videos, ListenerMap& listeners)
{
    TiXmlDocument document;
    auto* root = new TiXmlElement("videoencoderinfo");
    // The document now owns the root, and the root owns each entry linked to it, so nothing is
    // deleted by hand.
    document.LinkEndChild(root);
    std::int32_t position = 0;
    for (const VideoEncoderInfo& video : videos) {
        auto* entry = new TiXmlElement("entry");
        entry->SetAttribute("width", video.width);
        entry->SetAttribute("height", video.height);
        entry->SetAttribute("bitrate", video.bitrate);
        // The two names are swapped on the wire; the slave swaps them back.
        entry->SetAttribute("maxbitrate", video.minBitrate);
        entry->SetAttribute("minbitrate", video.maxBitrate);
        entry->SetAttribute("vbvbufsize", video.vbvBufferSize);
        entry->SetAttribute("numofbframes", video.bFrameCount);
        entry->SetAttribute("gopsize", video.gopSize);
        entry->SetAttribute("bitratetolerance", video.bitrateTolerance);
        entry->SetAttribute("framerate_num", video.frameRateNum);
        entry->SetAttribute("framerate_den", video.frameRateDen);
        setText(*entry, "infile", video.infile);
        // These four URIs are left out when null, so that they read back as null. The infile is
        // always written, and a null one reads back as empty.
        if (video.baseUri) {
            entry->SetAttribute("baseuri", video.baseUri);
        }
        if (video.filterBaseUri) {
            entry->SetAttribute("filterbaseuri", video.filterBaseUri);
        }
        if (video.animationBaseUri) {
            entry->SetAttribute("animationbaseuri", video.animationBaseUri);
        }
        if (video.themeBaseUri) {
            entry->SetAttribute("themebaseuri", video.themeBaseUri);
        }
        entry->SetAttribute("pixelaspect_num", video.pixelAspectNum);
        entry->SetAttribute("pixelaspect_den", video.pixelAspectDen);
        entry->SetAttribute("listener_id", position);
        root->LinkEndChild(entry);
        // The id is the entry's position: three videos get 0, 1 and 2. The slave names this id in
        // its callbacks and listenerFor() looks it up. An entry without a listener is stored as
        // null.
        listeners[position] = video.listener.get();
        ++position;
    }
    return asCharacters(printed(document));
}

// Unlike the video entries, audio entries carry no listener id, and their baseuri is always
// written, empty when null.
orvo::String writeAudioEncoderInfo(const std::vector<AudioEncoderInfo>& audios)
{
    TiXmlDocument document;
    auto* root = new TiXmlElement("audioencoderinfo");
    document.LinkEndChild(root);
    for (const AudioEncoderInfo& audio : audios) {
        auto* entry = new TiXmlElement("entry");
        entry->SetAttribute("bitrate", audio.bitrate);
        entry->SetAttribute("samplerate", audio.sampleRate);
        entry->SetAttribute("channelcount", audio.channelCount);
        entry->SetAttribute("pcmframesperpacket", audio.pcmFramesPerPacket);
        setText(*entry, "infile", audio.infile);
        setText(*entry, "baseuri", audio.baseUri);
        root->LinkEndChild(entry);
    }
    return asCharacters(printed(document));
}

// Appends to `info` and `texts` without clearing them, and leaves both untouched when it returns
// false. The entries point into `texts`, so `texts` must live as long as they are used.
bool readVideoEncoderInfo(const orvo::String& text, ReadVideoInfo& info, std::deque<std::string>& texts)
{
    TiXmlDocument document;
    if (!parse(text, "videoencoderinfo", document)) {
        return false;
    }
    for (const TiXmlElement* entry = document.RootElement()->FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        VideoEncoderInfo video;
        video.width = intAttribute(*entry, "width");
        video.height = intAttribute(*entry, "height");
        video.bitrate = intAttribute(*entry, "bitrate");
        // Undoes the swap made when writing: a minimum of 1000 and a maximum of 5000 travel as
        // maxbitrate="1000" and minbitrate="5000", and come back as 1000 and 5000. Both sides must
        // change together.
        video.minBitrate = intAttribute(*entry, "maxbitrate");
        video.maxBitrate = intAttribute(*entry, "minbitrate");
        video.vbvBufferSize = intAttribute(*entry, "vbvbufsize");
        video.bFrameCount = intAttribute(*entry, "numofbframes");
        video.gopSize = intAttribute(*entry, "gopsize");
        video.bitrateTolerance = intAttribute(*entry, "bitratetolerance");
        video.frameRateNum = intAttribute(*entry, "framerate_num");
        video.frameRateDen = intAttribute(*entry, "framerate_den");
        video.infile = keptAttribute(*entry, "infile", texts);
        video.baseUri = keptAttribute(*entry, "baseuri", texts);
        video.filterBaseUri = keptAttribute(*entry, "filterbaseuri", texts);
        video.animationBaseUri = keptAttribute(*entry, "animationbaseuri", texts);
        video.themeBaseUri = keptAttribute(*entry, "themebaseuri", texts);
        video.pixelAspectNum = intAttribute(*entry, "pixelaspect_num");
        video.pixelAspectDen = intAttribute(*entry, "pixelaspect_den");
        // Both lists grow together, so entries[i] belongs to listenerIds[i]. The listener itself
        // is not set here.
        info.entries.push_back(video);
        info.listenerIds.push_back(intAttribute(*entry, "listener_id"));
    }
    return true;
}

// Follows the rules of readVideoEncoderInfo(): entries are appended, and their texts live in
// `texts`.
bool readAudioEncoderInfo(const orvo::String& text, std::vector<AudioEncoderInfo>& entries,
                          std::deque<std::string>& texts)
{
    TiXmlDocument document;
    if (!parse(text, "audioencoderinfo", document)) {
        return false;
    }
    for (const TiXmlElement* entry = document.RootElement()->FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        AudioEncoderInfo audio;
        audio.bitrate = intAttribute(*entry, "bitrate");
        audio.sampleRate = intAttribute(*entry, "samplerate");
        audio.channelCount = intAttribute(*entry, "channelcount");
        audio.pcmFramesPerPacket = intAttribute(*entry, "pcmframesperpacket");
        audio.infile = keptAttribute(*entry, "infile", texts);
        audio.baseUri = keptAttribute(*entry, "baseuri", texts);
        entries.push_back(audio);
    }
    return true;
}

// CBoxedGraphBuilder

CBoxedGraphBuilder::CBoxedGraphBuilder(std::int32_t handle, orvo::P<CProcessManager> manager)
    : m_handle(handle), m_manager(std::move(manager))
{
}

// The handle tells the slave which of its builders the call is for.
orvo::P<CFunctionCallPacket> CBoxedGraphBuilder::callWithHandle(std::int32_t functionId) const
{
    orvo::P<CFunctionCallPacket> call = orvo::createObject<CFunctionCallPacket>(functionId);
    call->setParameter("graphbuilderhandle", m_handle);
    return call;
}

void CBoxedGraphBuilder::setOutputFileUri(const orvo::IURI* uri)
{
    orvo::P<CFunctionCallPacket> call = callWithHandle(5);
    // A null URI is sent as an empty text, since the packet stores the null String that way.
    call->setParameter("outputfileuri", uri ? uri->toString() : orvo::String());
    CRequest request(*m_manager);
    m_manager->sendPacketBlocking(call.get());
}

orvo::P<IEncoder>& CBoxedGraphBuilder::build(orvo::P<IEncoder>& encoder,
                                             const std::vector<VideoEncoderInfo>& videos,
                                             const std::vector<AudioEncoderInfo>& audios, std::uintptr_t)
{
    ListenerMap listeners;
    orvo::String videoText = writeVideoEncoderInfo(videos, listeners);
    orvo::String audioText = writeAudioEncoderInfo(audios);
    orvo::P<CFunctionCallPacket> call = callWithHandle(8);
    call->setParameter("serializedvideoinfo", videoText);
    call->setParameter("serializedaudioinfo", audioText);
    // The program never hands over a show context.
    call->setParameter("serializedvantelcontext", orvo::String());
    std::int32_t encoderHandle = 0;
    {
        // The lock covers both the send and the receive; otherwise another thread's exchange could
        // slip in between and take this answer. The texts are prepared beforehand to keep the
        // locked part short.
        CRequest request(*m_manager);
        m_manager->sendPacket(call.get());
        orvo::P<IDataPacket> answer = m_manager->receivePacket();
        // An answer without a readable "intresult" gives handle 0.
        encoderHandle = orvo::checkedCast<CFunctionCallPacket>(answer.get())->getIntParameter("intresult");
    }
    orvo::P<CBoxedEncoder> boxed = newBoxedEncoder(m_handle, encoderHandle, listeners, m_manager);
    // The map holds only plain pointers, while run() uses the listeners after this call has
    // returned, so the encoder is given each one to keep as well.
    for (const VideoEncoderInfo& video : videos) {
        boxed->keepListener(video.listener.get());
    }
    encoder = boxed;
    return encoder;
}

void CBoxedGraphBuilder::deleteOutputFiles()
{
    CRequest request(*m_manager);
    // Without a running slave nothing is sent. The check is made under the same lock as the send,
    // so no other request comes between them.
    if (m_manager->isSlaveRunning()) {
        m_manager->sendPacketBlocking(callWithHandle(7).get());
    }
}

// CBoxedEncoder

CBoxedEncoder::CBoxedEncoder(std::int32_t builderHandle, std::int32_t encoderHandle, ListenerMap listeners,
                             orvo::P<CProcessManager> manager)
    : m_encoderHandle(encoderHandle), m_builderHandle(builderHandle), m_manager(std::move(manager)),
      m_listeners(std::move(listeners))
{
}

orvo::P<CBoxedEncoder> newBoxedEncoder(std::int32_t builderHandle, std::int32_t encoderHandle,
                                       ListenerMap listeners, orvo::P<CProcessManager> manager)
{
    return orvo::createObject<CBoxedEncoder>(builderHandle, encoderHandle, std::move(listeners),
                                             std::move(manager));
}

void CBoxedEncoder::keepListener(vantel::juxstatus::IProcessListener* listener)
{
    m_kept.emplace_back(listener);
}

// Does not lock by itself: run() calls it while already holding the request lock.
void CBoxedEncoder::sendAck()
{
    orvo::P<CAckPacket> ack = orvo::createObject<CAckPacket>();
    m_manager->sendPacket(ack.get());
}

// Returns null for an unknown id. A call without the parameter reads as id 0 and so gets the first
// video's listener.
vantel::juxstatus::IProcessListener* CBoxedEncoder::listenerFor(const CFunctionCallPacket& call) const
{
    auto found = m_listeners.find(call.getIntParameter("encoderlistenerid"));
    return found == m_listeners.end() ? nullptr : found->second;
}

// Sends call 9 and then answers the slave's calls in a loop. The lock is held for the whole
// encode, so other requests wait until it ends, and the listeners are called on this thread with
// the lock held. Returns true only for a nonzero result from the slave.
bool CBoxedEncoder::run(IGraphWorkListener* workListener)
{
    orvo::P<CFunctionCallPacket> call = orvo::createObject<CFunctionCallPacket>(9);
    call->setParameter("graphbuilderhandle", m_builderHandle);
    call->setParameter("encoderhandle", m_encoderHandle);
    CRequest request(*m_manager);
    m_manager->sendPacket(call.get());
    for (;;) {
        // The timeout is passed anew each round, so it applies to the wait for one packet and not
        // to the whole encode.
        orvo::P<IDataPacket> packet = m_manager->receivePacket(m_manager->getRunTimeout());
        auto* received = orvo::dynamicCast<CFunctionCallPacket>(packet.get());
        // Packets of other types are skipped without an answer.
        if (!received) {
            continue;
        }
        vantel::juxstatus::IProcessListener* listener = listenerFor(*received);
        switch (received->getFunctionId()) {
        case 1:
            return received->getIntParameter("intresult") != 0;
        case 10:
            // The ack follows the callback and is sent without a listener too, so the slave sees
            // the same exchange either way.
            if (workListener) {
                workListener->onGraphWork(this);
            }
            sendAck();
            break;
        case 11:
            if (listener) {
                listener->onPosition(nullptr, received->getDoubleParameter("timestamp"));
            }
            sendAck();
            break;
        case 12: {
            // The slave asks whether to stop. It is told 1 before the loop is left, so it gets its
            // answer even on an abort; otherwise it gets 0 and the loop goes on.
            const bool abort = listener && listener->isAborted();
            orvo::P<CFunctionCallPacket> answer = orvo::createObject<CFunctionCallPacket>(1);
            answer->setParameter("intresult", std::int32_t(abort ? 1 : 0));
            m_manager->sendPacket(answer.get());
            if (abort) {
                return false;
            }
            break;
        }
        case 13: {
            std::string type = utf8(received->getParameter("imagetype"));
            // The packet only names the image type; the picture is fetched through the manager.
            // That happens before the listener is checked, so it is fetched even if nobody wants
            // it. An unknown type leaves the image null and is still acknowledged.
            orvo::P<vantel::juxstatus::IImage> image;
            if (type == "IYUV420Image") {
                image = m_manager->readYUV420Image();
            } else if (type == "IRGBImage") {
                image = m_manager->readRGBImage();
            }
            if (image && listener) {
                listener->onImage(image.get());
            }
            sendAck();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace wem::slv
