/*
 * Serves an encoding program over a connection: serve() reads packets one by one and picks the
 * work by function number. Builders are made first, encoders are built from them, and both are
 * named by handles that the answers carry back. While an encoder runs, the proxies send callbacks
 * over the same connection and wait for each reply, so this exchange is nested inside
 * runEncoder(). The proxies and runEncoder() share the abort flag and failure text kept in CSlave;
 * once the flag is set, the proxies send nothing more.
 */
#include "Slave.h"

#include "vantel/juxstatus/StatusImages.h"
#include "wem/Error.h"
#include "wem/GraphBuilderFactory.h"
#include "wem/slv/BoxedGraphBuilder.h"

#include "orvo/IString.h"
#include "orvo/URI.h"

#include <charconv>
#include <cstdio>

namespace wem::slv {

namespace {

// A null string becomes an empty one. The size is passed along, so the copy does not depend on a
// terminating zero.
std::string text(const orvo::String& value)
{
    if (value->isNull()) {
        return {};
    }
    // Held in a local so that its data is still there while the result is copied from it.
    orvo::String converted = value.toUTF8();
    return std::string(static_cast<const char*>(converted->getData()), std::size_t(converted->getDataSize()));
}

orvo::P<orvo::IURI> uriOf(const orvo::String& value)
{
    return orvo::createObject<orvo::CURI>(value);
}

// A status listener of the program, reached through callbacks 11 to 13.
class CListenerProxy : public orvo::CObject, public virtual vantel::juxstatus::IProcessListener {
public:
    CListenerProxy(CSlave& slave, std::int32_t id) : m_slave(slave), m_id(id) {}

    void onPosition(JUXNode*, double time) override
    {
        guarded([&] { sendPosition(time); });
    }

    // Gives 0 even when the exchange failed; the failure reaches the graph through isAborted()
    // instead.
    std::int32_t onImage(vantel::juxstatus::IImage* image) override
    {
        guarded([&] { sendImage(image); });
        return 0;
    }

    bool isAborted() override
    {
        // Asks the program only while no abort is known. The flag is read afterwards because the
        // answer, or a failed exchange, may just have set it.
        guarded([&] { askAbort(); });
        return m_slave.isAborted();
    }

private:
    // Exceptions never unwind through the graph's work.
    template <class Step> void guarded(Step&& step)
    {
        if (m_slave.isAborted()) {
            return;
        }
        try {
            step();
        } catch (const orvo::CException& e) {
            // Sets the abort flag as well, so the next isAborted() is true and runEncoder() raises
            // the stored text after the graph has returned.
            m_slave.setFailed(text(e.getText()));
        }
    }

    void sendPosition(double time)
    {
        char number[32];
        // to_chars ignores the locale, so 12.5 is always sent with a point. It writes no
        // terminating zero, hence the length taken from `end`.
        auto end = std::to_chars(number, number + sizeof number, time).ptr;
        CFunctionCallPacket call(11);
        call.setParameter("encoderlistenerid", m_id);
        call.setParameter("timestamp", orvo::String::fromLatin1(number, int(end - number)));
        m_slave.connection().callForAck(call);
    }

    void sendImage(vantel::juxstatus::IImage* image)
    {
        if (!image) {
            return;
        }
        const bool yuv = dynamic_cast<vantel::juxstatus::IYUV420Image*>(image) != nullptr;
        CFunctionCallPacket call(13);
        call.setParameter("encoderlistenerid", m_id);
        call.setParameter("imagetype", yuv ? "IYUV420Image" : "IRGBImage");
        // Sent without waiting, because the image has to follow before the program can
        // acknowledge. The order is call, image data, acknowledgement; the type name goes first to
        // announce which kind of image comes.
        m_slave.connection().send(call);
        image->write(m_slave.connection().output());
        orvo::P<IDataPacket> answer = m_slave.connection().receive();
        if (text(answer->getTypeName()) != "CAckPacket") {
            throw CSlvError("expected an acknowledgement, got " + text(answer->getTypeName()));
        }
    }

    void askAbort()
    {
        CFunctionCallPacket call(12);
        call.setParameter("encoderlistenerid", m_id);
        // Only 1 means abort; any other answer lets the run go on.
        if (m_slave.connection().callForResult(call)->getIntParameter("intresult") == 1) {
            m_slave.setAborted();
        }
    }

    CSlave& m_slave;
    std::int32_t m_id;
};

// Function 10 before every slice.
class CWorkProxy : public IGraphWorkListener {
public:
    explicit CWorkProxy(CSlave& slave) : m_slave(slave) {}
    void onGraphWork(IEncoder*) override
    {
        if (!m_slave.isAborted()) {
            // Thrown here, between slices, the failure ends the run.
            m_slave.connection().callForAck(CFunctionCallPacket(10));
        }
    }

private:
    CSlave& m_slave;
};

} // namespace

CSlave::CSlave(CSlaveConnection& connection, JUXContext* context)
    : m_connection(connection), m_factory(createGraphBuilderFactory(context, 0))
{
}

// The answer is itself a function call, number 1, and no acknowledgement is awaited for it.
void CSlave::answer(std::int32_t result)
{
    CFunctionCallPacket call(1);
    call.setParameter("intresult", result);
    m_connection.send(call);
}

void CSlave::serve()
{
    for (;;) {
        orvo::P<IDataPacket> packet;
        try {
            packet = m_connection.receive();
        } catch (const CSlvError&) {
            // Protocol errors go on to the caller; this clause stands first so that one is not
            // taken for the closed pipe below.
            throw;
        } catch (const orvo::CException&) {
            return; // the program closed the pipe
        }
        auto* call = orvo::dynamicCast<CFunctionCallPacket>(packet.get());
        if (!call) {
            continue;
        }
        switch (call->getFunctionId()) {
        case 2:
        case 3:
        case 4:
            createBuilder(*call);
            break;
        case 5:
            // An unknown handle changes nothing but is still acknowledged, so the program does not
            // wait in vain.
            if (IGraphBuilder* builder = builderFor(*call)) {
                orvo::P<orvo::IURI> uri = uriOf(call->getParameter("outputfileuri"));
                builder->setOutputFileUri(uri.get());
            }
            m_connection.sendAck();
            break;
        case 7:
            if (IGraphBuilder* builder = builderFor(*call)) {
                builder->deleteOutputFiles();
            }
            m_connection.sendAck();
            break;
        case 8:
            buildEncoder(*call);
            break;
        case 9:
            runEncoder(*call);
            break;
        default:
            break;
        }
    }
}

IGraphBuilder* CSlave::builderFor(const CFunctionCallPacket& call)
{
    auto found = m_builders.find(call.getIntParameter("graphbuilderhandle"));
    // The map keeps ownership of the builder; the caller only borrows the pointer, and null stands
    // for an unknown handle.
    return found == m_builders.end() ? nullptr : found->second.get();
}

void CSlave::createBuilder(const CFunctionCallPacket& call)
{
    orvo::P<orvo::IURI> output = uriOf(call.getParameter("outputfileuri"));
    orvo::P<orvo::IURI> temp = uriOf(call.getParameter("temppathuri"));
    const bool twoPass = call.getIntParameter("twopassencoding") != 0;
    orvo::P<IGraphBuilder> builder;
    switch (call.getFunctionId()) {
    case 2:
        m_factory->createWmfGraphBuilder(builder, false, output.get(), twoPass);
        break;
    case 3: {
        // A named string, since the pointer from c_str() must stay valid during the call below.
        std::string format = text(call.getParameter("juxformatname"));
        m_factory->createFfmpegGraphBuilder(builder, false, output.get(), format.c_str(), temp.get(),
                                            twoPass);
        break;
    }
    default:
        m_factory->createBlurayM2TSGraphBuilder(builder, false, output.get(), temp.get(), twoPass);
        break;
    }
    // Builders and encoders draw from one counter that starts at 1: a builder may get 1, its
    // encoder 2, the next builder 3. This leaves 0 free to mean failure in buildEncoder().
    const std::int32_t handle = m_nextHandle++;
    m_builders[handle] = builder;
    answer(handle);
}

void CSlave::buildEncoder(const CFunctionCallPacket& call)
{
    IGraphBuilder* builder = builderFor(call);
    // Holds the encoder together with the texts read for it, so both live equally long. A deque
    // leaves its strings in place as it grows, and moving the entry into the map does not relocate
    // them either.
    Encoder entry;
    ReadVideoInfo videos;
    std::vector<AudioEncoderInfo> audios;
    // Checked from left to right: without a builder nothing is parsed, and if either description
    // cannot be read the answer is 0 and nothing is built.
    if (!builder || !readVideoEncoderInfo(call.getParameter("serializedvideoinfo"), videos, entry.texts) ||
        !readAudioEncoderInfo(call.getParameter("serializedaudioinfo"), audios, entry.texts)) {
        answer(0);
        return;
    }
    // Listener ids run parallel to the video entries: entry i reports under id i of that list.
    for (std::size_t i = 0; i < videos.entries.size(); ++i) {
        videos.entries[i].listener = orvo::createObject<CListenerProxy>(*this, videos.listenerIds[i]);
    }
    // A build that fails is fatal: its error becomes the crash report.
    builder->build(entry.encoder, videos.entries, audios, 0);
    const std::int32_t handle = m_nextHandle++;
    m_encoders[handle] = std::move(entry);
    answer(handle);
}

void CSlave::runEncoder(const CFunctionCallPacket& call)
{
    auto found = m_encoders.find(call.getIntParameter("encoderhandle"));
    if (found == m_encoders.end()) {
        answer(0);
        return;
    }
    // Clears what an earlier run left behind; with the flag still set, this run would send no
    // callbacks and give no answer.
    m_aborted = false;
    m_failure.clear();
    // Lives on the stack and is passed by address, so it has to outlast run().
    CWorkProxy work(*this);
    bool finished = false;
    try {
        finished = found->second.encoder->run(&work);
    } catch (const IError& error) {
        // A graph stopped by an abort fails too; only other failures are told.
        if (!m_aborted) {
            std::fprintf(stderr, "wem_slv: the encode failed: %s\n", error.getMessage());
        }
    }
    // Tested before the abort flag, because setFailed() sets both and the failure would otherwise
    // pass for an ordinary abort.
    if (!m_failure.empty()) {
        throw CSlvError("the exchange with the program failed during the run: " + m_failure);
    }
    // After an abort nothing more is said about this run.
    if (!m_aborted) {
        // An encode that failed without an abort leaves `finished` false and is answered with 0.
        answer(finished ? 1 : 0);
    }
}

} // namespace wem::slv
