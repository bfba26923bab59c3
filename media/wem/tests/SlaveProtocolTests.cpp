// The packets byte for byte: every field one write, the framing, the
// factories, the text forms and the limits on what a peer may announce.

#include "wem/slv/BoxedGraphBuilder.h"
#include "wem/slv/Packets.h"
#include "wem/slv/ProcessManager.h"

#include "vantel/juxstatus/StatusImages.h"

#include "orvo/IPipeManager.h"
#include "orvo/MemoryStreams.h"
#include "orvo/Streams.h"
#include "testsupport/RuntimeFolder.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wem::slv;
using orvo::P;

// Pins down the slave protocol from both sides. For writing, framed() sends a packet into a
// recorder that keeps each write call apart, so tests see message boundaries as well as bytes. For
// reading, streamOf() and slvMessage() feed hand-made bytes to readPacket and compare the exact
// error text. One test repeats the exchange over a real pipe, and the last one covers the text
// form of the encoder records. The environment below is registered during static initialization,
// before the tests run, and googletest owns and deletes it.
[[maybe_unused]] auto* const runtimeFolder =
    ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);

// Keeps every write call as one message.
class CMessageRecorder : public orvo::CObject, public virtual orvo::IOutStream {
public:
    std::int64_t getPosition() const override { return -1; }
    std::int64_t getSize() const override { return -1; }
    bool isClosed() const override { return false; }
    void close() override {}
    P<orvo::IURI> getURI() const override { return nullptr; }
    // Nothing is recorded here, so a packet that sent its data this way would show up as a missing
    // message.
    void writeFrom(orvo::IInStream*, void*, std::int32_t) override {}
    void write(const void* data, std::int32_t count) override
    {
        // The explicit count keeps zero bytes inside the data and turns a zero-length write into
        // an empty entry instead of losing it.
        messages.emplace_back(static_cast<const char*>(data), std::size_t(count));
    }
    // Reports everything as taken, so a caller that loops over partial writes finishes after one
    // round and still yields one message.
    std::int32_t writeAvailable(const void* data, std::int32_t count) override
    {
        write(data, count);
        return count;
    }
    void flush() override {}

    // One entry for each write call, in call order. Joining them gives the plain byte stream.
    std::vector<std::string> messages;
};

// Builds the four bytes by shifting, lowest first, so the result does not depend on the byte order
// of the host. le(19) is 13 00 00 00 in hex and le(-1) is four bytes ff; the unsigned copy keeps
// the shifts of negative values well defined.
std::string le(std::int32_t value)
{
    auto v = std::uint32_t(value);
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Each call uses a fresh recorder, so the result holds the messages of this packet alone.
std::vector<std::string> framed(const IDataPacket& packet)
{
    P<CMessageRecorder> recorder = orvo::createObject<CMessageRecorder>();
    writePacket(recorder.get(), packet);
    return recorder->messages;
}

// A stream over the bytes, for the reader.
P<orvo::CMemoryIOStream> streamOf(const std::string& bytes)
{
    P<orvo::CMemoryIOStream> stream = orvo::createObject<orvo::CMemoryIOStream>();
    stream->write(bytes.data(), std::int32_t(bytes.size()));
    // Reading must begin at the first byte and not behind the bytes just written.
    stream->seekTo(0);
    return stream;
}

// Gives the text of the CSlvError that readPacket throws, or "no error". An exception of another
// type is not caught and fails the calling test, so a stream that merely ran out cannot pass for a
// protocol error.
std::string slvMessage(const std::string& bytes)
{
    try {
        P<orvo::CMemoryIOStream> stream = streamOf(bytes);
        readPacket(stream.get());
    } catch (const CSlvError& e) {
        EXPECT_EQ(testsupport::utf8(e.getType()), "wem_slv error");
        return testsupport::utf8(e.getText());
    }
    return "no error";
}

TEST(SlavePackets, FunctionSevenTravelsAsEightMessages)
{
    CFunctionCallPacket call(7);
    call.setParameter("graphbuilderhandle", std::int32_t(3));
    // Each number and each text is a write of its own, and a text is preceded by its length: 19
    // for the type name, then id 7, one parameter, 18 for its name. The handle 3 travels as the
    // decimal text "3", not as four bytes.
    std::vector<std::string> expected{le(19), "CFunctionCallPacket", le(7), le(1),
                                      le(18), "graphbuilderhandle",  le(1), "3"};
    EXPECT_EQ(framed(call), expected);
}

TEST(SlavePackets, LayoutsOfTheOtherKinds)
{
    // No parameters: the id and the count 0.
    EXPECT_EQ(framed(CFunctionCallPacket(10)),
              (std::vector<std::string>{le(19), "CFunctionCallPacket", le(10), le(0)}));
    // Parameters in name order, whatever order they were set in; a flag is "1" or "0".
    CFunctionCallPacket call(3);
    call.setParameter("twopassencoding", true);
    call.setParameter("juxformatname", "mux.avi");
    call.setParameter("outputfileuri", "file:///x");
    // Four calls set three names, so the count on the wire is 3, and the value has the 9 bytes of
    // "mux.mpeg2" and not the 7 of "mux.avi".
    call.setParameter("juxformatname", "mux.mpeg2"); // replaces
    EXPECT_EQ(framed(call),
              (std::vector<std::string>{le(19), "CFunctionCallPacket", le(3), le(3), le(13), "juxformatname",
                                        le(9), "mux.mpeg2", le(13), "outputfileuri", le(9), "file:///x",
                                        le(15), "twopassencoding", le(1), "1"}));
    // An acknowledgement is its type name alone.
    EXPECT_EQ(framed(CAckPacket()), (std::vector<std::string>{le(10), "CAckPacket"}));
    // The empty string: the length 0, then a zero-length write.
    CStringPacket empty;
    EXPECT_EQ(framed(empty), (std::vector<std::string>{le(13), "CStringPacket", le(0), ""}));
    // Non-ASCII text travels as UTF-8.
    CStringPacket umlaut;
    // One character becomes the two bytes c3 a4, which shows that the length field counts encoded
    // bytes and not characters.
    umlaut.setValue(orvo::String(u"\u00e4"));
    EXPECT_EQ(framed(umlaut), (std::vector<std::string>{le(13), "CStringPacket", le(2), "\xc3\xa4"}));
    // A bounce without a buffer writes its length only.
    CBouncePacket bounce;
    // Unlike the empty string above, no zero-length write follows the length here.
    EXPECT_EQ(framed(bounce), (std::vector<std::string>{le(13), "CBouncePacket", le(0)}));
    bounce.setData("abc", 3);
    EXPECT_EQ(framed(bounce), (std::vector<std::string>{le(13), "CBouncePacket", le(3), "abc"}));
}

TEST(SlavePackets, ReadBackAndTextForms)
{
    CFunctionCallPacket call(11);
    call.setParameter("timestamp", "1.25");
    call.setParameter("encoderlistenerid", std::int32_t(-2));
    std::string bytes;
    // Joining the messages removes their boundaries, so the reader has to find each field from the
    // lengths alone.
    for (const std::string& message : framed(call)) {
        bytes += message;
    }
    P<orvo::CMemoryIOStream> stream = streamOf(bytes);
    P<IDataPacket> read = readPacket(stream.get());
    auto* back = orvo::dynamicCast<CFunctionCallPacket>(read.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getFunctionId(), 11);
    EXPECT_EQ(back->getIntParameter("encoderlistenerid"), -2);
    EXPECT_DOUBLE_EQ(back->getDoubleParameter("timestamp"), 1.25);
    // The parameters appear in name order here as well, though timestamp was set first.
    EXPECT_EQ(testsupport::utf8(back->toString()),
              "<CFunctionCallPacket type=\"11\">\n  <parameters>\n"
              "    <param>\n      <name>encoderlistenerid</name>\n      <value>-2</value>\n    </param>\n"
              "    <param>\n      <name>timestamp</name>\n      <value>1.25</value>\n    </param>\n"
              "  </parameters>\n</CFunctionCallPacket>");

    // Numbers that are absent, empty or no number read as 0.
    CFunctionCallPacket odd(1);
    odd.setParameter("empty", "");
    // The whole text has to be a number: "12abc" gives 0, not the 12 that a parser stopping at the
    // first letter would give.
    odd.setParameter("word", "12abc");
    for (const char* name : {"absent", "empty", "word"}) {
        EXPECT_EQ(odd.getIntParameter(name), 0) << name;
        EXPECT_EQ(odd.getDoubleParameter(name), 0.0) << name;
        EXPECT_EQ(testsupport::utf8(odd.getParameter("absent")), "");
    }

    CStringPacket value;
    value.setValue("v");
    EXPECT_EQ(testsupport::utf8(value.toString()), "<CStringPacket>v</CStringPacket>");
    EXPECT_EQ(testsupport::utf8(CAckPacket().toString()), "<CAckPacket />");
    CBouncePacket bounce;
    bounce.setData("xyz", 3);
    EXPECT_EQ(testsupport::utf8(bounce.toString()), "<bounce length=\"3\" />");
}

TEST(SlavePackets, TheFactoriesKnowTheirNamesExactly)
{
    CDefaultTypesFactory defaults;
    CWemSlvPacketFactory calls;
    EXPECT_TRUE(defaults.create("CStringPacket"));
    EXPECT_TRUE(defaults.create("CAckPacket"));
    EXPECT_TRUE(defaults.create("CBouncePacket"));
    // A single factory answers an unknown name with null, which lets the combined factory below
    // try more than one and throw only when none fits.
    EXPECT_FALSE(defaults.create("CFunctionCallPacket"));
    EXPECT_TRUE(calls.create("CFunctionCallPacket"));
    EXPECT_FALSE(calls.create("cfunctioncallpacket"));
    // Repeated calls hand out the same factory object.
    EXPECT_EQ(getDataPacketFactory().get(), getDataPacketFactory().get());
    try {
        getDataPacketFactory()->create("CAckpacket");
        ADD_FAILURE() << "no error";
    } catch (const CSlvError& e) {
        EXPECT_EQ(testsupport::utf8(e.getText()), "Could not create wem_slv packet with type: CAckpacket");
        // The clone must keep the derived class, so that a copied error can still be caught or
        // cast as CSlvError.
        P<orvo::CException> copy = e.clone();
        EXPECT_TRUE(orvo::dynamicCast<CSlvError>(copy.get()));
        EXPECT_EQ(testsupport::utf8(copy->getType()), "wem_slv error");
    }
}

TEST(SlavePackets, WhatAPeerAnnouncesIsCheckedBeforeAnythingIsAllocated)
{
    // A correct start of a function call; the cases append an id, a count and parameters to it.
    const std::string call = le(19) + "CFunctionCallPacket";
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {call + le(14) + le(0), "invalid function call id: 14"},
        {call + le(-1) + le(0), "invalid function call id: -1"},
        {le(7) + "CPacket", "Could not create wem_slv packet with type: CPacket"},
        {le(-5), "String length invalid"},
        {le(13) + "CStringPacket" + le(-1), "String length invalid"},
        {le(13) + "CStringPacket" + le(0x7fffffff), "String length 2147483647 exceeds the limit"},
        {le(13) + "CStringPacket" + le((16 << 20) + 1), "String length 16777217 exceeds the limit"},
        {call + le(2) + le(1 << 30), "Parameter count 1073741824 exceeds the limit"},
        {call + le(2) + le(-1), "Parameter count -1 invalid"},
        {call + le(2) + le(int(0x80000000)), "Parameter count -2147483648 invalid"},
        {le(13) + "CStringPacket" + le(3) + std::string("a\0b", 3), "String holds a zero byte at offset 1"},
        {call + le(2) + le(1) + le(5) + std::string("name\0", 5) + le(0),
         "String holds a zero byte at offset 4"},
        {call + le(2) + le(1) + le(4) + "name" + le(-3), "String length invalid"},
        {le(13) + "CBouncePacket" + le(0x40000000), "Bounce length 1073741824 exceeds the limit"},
    };
    // Where a length or count is too large, the bytes end right after it. A reader that went for
    // the data first would hit the end of the stream and not give the expected message. For
    // strings, 16 << 20 is 16777216, and one more is already refused.
    for (const Case& c : cases) {
        EXPECT_EQ(slvMessage(c.bytes), c.message);
    }
    // A cut packet is the stream's end, not a protocol error.
    P<orvo::CMemoryIOStream> cut = streamOf(call + le(2));
    // The id is there but the count is missing. EXPECT_THROW is used because slvMessage would not
    // catch an error that is no CSlvError.
    EXPECT_THROW(readPacket(cut.get()), orvo::CException);
}

// Text with a zero byte is refused when written, never cut at it.
TEST(SlavePackets, AZeroByteInATextIsRefusedWhenWritten)
{
    // The length is passed explicitly, since a text taken up to its terminator would end after the
    // "a".
    const orvo::String withZero = orvo::String::fromUTF16(u"a\0b", 3);
    CFunctionCallPacket byValue(5);
    byValue.setParameter("outputfileuri", withZero);
    CFunctionCallPacket byName(5);
    byName.setParameter(withZero, "file:///x");
    CStringPacket text;
    text.setValue(withZero);
    // The zero byte sits in a parameter value, in a parameter name and in a string packet, so each
    // place where text is written gets its turn. The list holds pointers because the packets are
    // used through their base class.
    for (const IDataPacket* packet : std::initializer_list<const IDataPacket*>{&byValue, &byName, &text}) {
        try {
            framed(*packet);
            ADD_FAILURE() << "written: " << testsupport::utf8(packet->toString());
        } catch (const CSlvError& e) {
            EXPECT_EQ(testsupport::utf8(e.getText()), "String holds a zero byte at offset 1");
        }
    }
}

// A picture's size is checked before any line is read: no columns but
// rows, sizes whose product overflows, a line too long without rows, and
// the limit itself.
TEST(SlavePackets, PictureSizesAreCheckedBeforeAnyLineIsRead)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::string message;
    } cases[] = {
        {0, 0x7fffffff, "Picture width 0 and height 2147483647 invalid"},
        {0, 1, "Picture width 0 and height 1 invalid"},
        {-1, 1, "Picture width -1 and height 1 invalid"},
        {0x7fffffff, 0x7fffffff, "Picture width 2147483647 and height 2147483647 exceed the limit"},
        {1921, 1080, "Picture width 1921 and height 1080 exceed the limit"},
        {0x72727272, 0, "Picture width 1920103026 and height 0 exceed the limit"},
    };
    // Checking only the product would not do: 0 times 2147483647 is 0, and 2147483647 squared
    // wraps to 1 in 32 bits, so both would look small. The streams hold just the two sizes, so an
    // attempt to read a line would not give the expected message.
    for (const Case& c : cases) {
        for (bool yuv : {false, true}) {
            P<orvo::CMemoryIOStream> stream = streamOf(le(c.width) + le(c.height));
            std::string message = "no error";
            try {
                if (yuv) {
                    readYUV420ImageFrom(stream.get());
                } else {
                    readRGBImageFrom(stream.get());
                }
            } catch (const CSlvError& e) {
                message = testsupport::utf8(e.getText());
            }
            EXPECT_EQ(message, c.message) << (yuv ? "YUV" : "RGB");
        }
    }
    // No pixels at all is a picture.
    P<orvo::CMemoryIOStream> empty = streamOf(le(0) + le(0));
    // Zero by zero is accepted, while a zero width with rows is refused above.
    EXPECT_EQ(readRGBImageFrom(empty.get())->getHeight(), 0);
}

// Over a real pipe every field is a message of its own; the empty string's
// zero-length message is passed over by the next read.
TEST(SlavePackets, TheEmptyStringsMessageIsPassedOverOnThePipe)
{
    orvo::String name = "wem_slv-protocol-test";
    P<orvo::IPipeServer> server = orvo::getPipeManager()->createServer(name);
    server->setAcceptTimeout(10000);
    // acceptClient waits for a client, so it runs on its own thread while this one opens the other
    // end. If the test stops early, the destructor of the future still waits for that thread, and
    // the accept timeout keeps this wait bounded.
    auto accepted = std::async(std::launch::async, [&] { return server->acceptClient(nullptr); });
    P<orvo::IPipeClient> client = orvo::getPipeManager()->createClient(name);
    // The pipe exists once the server's thread has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool opened = false;
    // An open that comes before the pipe exists fails, so it is repeated every 2 ms for up to 10
    // s.
    while (!(opened = client->open()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(opened);
    P<orvo::IPipeClient> end = accepted.get();
    ASSERT_TRUE(end);

    CStringPacket empty;
    CStringPacket word;
    word.setValue("next");
    writePacket(client->getOutStream().get(), empty);
    writePacket(client->getOutStream().get(), word);
    P<IDataPacket> first = readPacket(end->getInStream().get());
    // The first read ends with the length 0 and leaves the zero-length message in the pipe. This
    // read has to skip it to reach the length 13 of the next type name.
    P<IDataPacket> second = readPacket(end->getInStream().get());
    EXPECT_EQ(testsupport::utf8(orvo::dynamicCast<CStringPacket>(first.get())->getValue()), "");
    EXPECT_EQ(testsupport::utf8(orvo::dynamicCast<CStringPacket>(second.get())->getValue()), "next");
    client->close();
    server->stop();
}

TEST(EncoderInfoText, EntriesAttributesAndTheSwappedBitrates)
{
    wem::VideoEncoderInfo first;
    first.width = 640;
    first.height = 360;
    first.bitrate = 1000;
    // The text carries 700 as maxbitrate and 2000 as minbitrate. Writer and reader both swap, so
    // changing one side alone would exchange the limits in the slave.
    first.minBitrate = 700;
    first.maxBitrate = 2000;
    first.frameRateNum = 25;
    first.frameRateDen = 1;
    first.infile = "<infile id=\"\xe4\"/>"; // Latin-1 bytes
    first.baseUri = "file:///C:/";
    first.filterBaseUri = "file:///filters/";
    wem::VideoEncoderInfo second = first;
    // A null URI leaves its attribute out altogether, and the reader gives null back for it, not
    // an empty text.
    second.baseUri = nullptr;
    second.filterBaseUri = nullptr;
    ListenerMap listeners;
    orvo::String video = writeVideoEncoderInfo({first, second}, listeners);
    // Each entry gets a listener id of its own, 0 and 1, even though the second record is a plain
    // copy of the first.
    EXPECT_EQ(listeners.size(), 2u);
    EXPECT_EQ(testsupport::utf8(video),
              "<videoencoderinfo>\n"
              "\t<entry width=\"640\" height=\"360\" bitrate=\"1000\" maxbitrate=\"700\" minbitrate=\"2000\" "
              "vbvbufsize=\"0\" numofbframes=\"0\" gopsize=\"0\" bitratetolerance=\"0\" framerate_num=\"25\" "
              "framerate_den=\"1\" infile='&lt;infile id=&quot;\u00e4&quot;/&gt;' baseuri=\"file:///C:/\" "
              "filterbaseuri=\"file:///filters/\" pixelaspect_num=\"1\" pixelaspect_den=\"1\" "
              "listener_id=\"0\" />\n"
              "\t<entry width=\"640\" height=\"360\" bitrate=\"1000\" maxbitrate=\"700\" minbitrate=\"2000\" "
              "vbvbufsize=\"0\" numofbframes=\"0\" gopsize=\"0\" bitratetolerance=\"0\" framerate_num=\"25\" "
              "framerate_den=\"1\" infile='&lt;infile id=&quot;\u00e4&quot;/&gt;' pixelaspect_num=\"1\" "
              "pixelaspect_den=\"1\" listener_id=\"1\" />\n"
              "</videoencoderinfo>\n");

    // The slave reads the same records back, bitrates swapped back.
    ReadVideoInfo read;
    // Records read back refer to their texts by plain pointers, so the storage is handed in by the
    // caller and must outlive them. Appending to a deque leaves its existing elements in place, so
    // one deque can serve several reads.
    std::deque<std::string> texts;
    ASSERT_TRUE(readVideoEncoderInfo(video, read, texts));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].minBitrate, 700);
    EXPECT_EQ(read.entries[0].maxBitrate, 2000);
    // The Latin-1 byte e4 went out as a UTF-8 character with the markup around it escaped, and
    // comes back as the single byte it was.
    EXPECT_STREQ(read.entries[0].infile, first.infile);
    EXPECT_STREQ(read.entries[0].filterBaseUri, "file:///filters/");
    EXPECT_EQ(read.entries[1].baseUri, nullptr);
    EXPECT_EQ(read.listenerIds, (std::vector<std::int32_t>{0, 1}));

    wem::AudioEncoderInfo audio;
    audio.bitrate = 128;
    audio.sampleRate = 48000;
    audio.channelCount = 2;
    // The infile and baseuri left at their defaults are written as empty attributes here, unlike
    // the null URIs of a video entry.
    orvo::String audioText = writeAudioEncoderInfo({audio});
    EXPECT_EQ(testsupport::utf8(audioText),
              "<audioencoderinfo>\n"
              "\t<entry bitrate=\"128\" samplerate=\"48000\" channelcount=\"2\" "
              "pcmframesperpacket=\"0\" infile=\"\" baseuri=\"\" />\n"
              "</audioencoderinfo>\n");
    std::vector<wem::AudioEncoderInfo> audios;
    ASSERT_TRUE(readAudioEncoderInfo(audioText, audios, texts));
    ASSERT_EQ(audios.size(), 1u);
    EXPECT_EQ(audios[0].sampleRate, 48000);
    // Well-formed text of the wrong kind and text that is cut off both give false, not an
    // exception.
    EXPECT_FALSE(readAudioEncoderInfo(video, audios, texts));
    EXPECT_FALSE(readVideoEncoderInfo("<videoencoderinfo", read, texts));
}

} // namespace
