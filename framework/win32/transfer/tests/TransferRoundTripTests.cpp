/*
 * Sends clipboard and drag data through the two adapters and checks what comes back.
 * CMultiFormatDataToDataObject offers multi-format data as an IDataObject, and
 * CDataObjectToMultiFormatData reads an IDataObject back into multi-format data. Some tests chain
 * the two; the others give the reader a CFixedDataObject with hand-built bytes, so that damaged
 * and foreign blocks can be tried as well. In-process objects travel as a block of process id and
 * token, which the tests render once from a live data object and then alter.
 */
#include "TransferTestObjects.h"
#include "orvo/win32/CDataObjectToMultiFormatData.h"
#include "orvo/win32/CMultiFormatDataToDataObject.h"
#include "winapi/kernel32/system.h"

#include <gtest/gtest.h>

#include <random>

namespace orvo::win32::test {
namespace {

using namespace winapi;
using Entry = CFixedDataObject::Entry;

// Keeps the enumerator's order, so comparisons with a list check the order of the formats too. The
// const_cast only serves unitsOf, which takes a pointer to a non-const object and reads it.
std::vector<std::u16string> formatNames(IMultiFormatData& data)
{
    std::vector<std::u16string> names;
    P<IConstEnum> formats = data.getFormats();
    while (formats->hasNext()) {
        PC<IBase> name = formats->next();
        names.push_back(unitsOf(P<IBase>(const_cast<IBase*>(name.get()))));
    }
    return names;
}

// Registering a name that is already known gives the id it has, so a test and an adapter that
// register the same name meet on one id. Registered ids fit in 16 bits, so the cast to CLIPFORMAT
// loses nothing.
CLIPFORMAT format(const std::u16string& name)
{
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name.c_str()));
}

// Lays out 12 bytes: the process id in bytes 0 to 3 and the token in bytes 4 to 11, both with the
// low byte first. Process id 0x1234, for example, starts the block with 34 12 00 00.
std::string objectBlock(uint32_t processId, uint64_t token)
{
    std::string block(12, '\0');
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<char>(processId >> (8 * i));
    }
    for (int i = 0; i < 8; ++i) {
        block[4 + i] = static_cast<char>(token >> (8 * i));
    }
    return block;
}

// Reverses the token half of objectBlock; the block must have at least 12 bytes. The step through
// unsigned char matters where char is signed: a byte of 0x80 would otherwise widen to
// 0xFFFFFFFFFFFFFF80 and set all the higher bits of the token.
uint64_t tokenOf(const std::string& block)
{
    uint64_t token = 0;
    for (int i = 0; i < 8; ++i) {
        token |= static_cast<uint64_t>(static_cast<unsigned char>(block[4 + i])) << (8 * i);
    }
    return token;
}

class TransferRoundTripTest : public ::testing::Test {
protected:
    static P<CDataObjectToMultiFormatData> read(IDataObject* object)
    {
        return P<CDataObjectToMultiFormatData>(new CDataObjectToMultiFormatData(object), takeOver);
    }

    // Reads a fixed data object and leaves the reader as its only owner, so the object is deleted
    // when the returned data goes. The count check runs for each block that a test passes in.
    static P<CDataObjectToMultiFormatData> readFixed(std::vector<Entry> entries)
    {
        auto* object = new CFixedDataObject(std::move(entries));
        auto data = read(object);
        // Two is the reference from construction plus the reader's. Since the enumerator holds a
        // reference to its owner, one that was not released would show here as 3.
        EXPECT_EQ(object->getCount(), 2); // the reader's reference; the enumerator is gone
        object->Release();
        return data;
    }

    // Renders one format into global memory and copies the bytes out before ReleaseStgMedium frees
    // it. The result therefore outlives both the medium and the data object, which the stale-token
    // test relies on.
    static std::string renderObject(CMultiFormatDataToDataObject& object, const std::u16string& name)
    {
        FORMATETC description = describe(format(name));
        STGMEDIUM medium{};
        EXPECT_EQ(object.GetData(&description, &medium), S_OK);
        std::string bytes = bytesOf(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return bytes;
    }
};

TEST_F(TransferRoundTripTest, FileAddressComesBackAsAFileList)
{
    P<IMultiFormatData> source = makeData(u"uri", {{u"string", text(u"file:///tmp/a%20b.txt")}});
    P<CMultiFormatDataToDataObject> object(new CMultiFormatDataToDataObject(source.get()), takeOver);
    auto data = read(object.get());
    // The file drop comes first, so its content type wins over the address's.
    EXPECT_EQ(unitsOf(data->getContentType()), u"multipleURIs");
    EXPECT_EQ(formatNames(*data), (std::vector<std::u16string>{u"stringEnum", u"string"}));
    EXPECT_EQ(textsOf(data->getData(String("stringEnum"))),
              std::vector<std::u16string>{u"file:///tmp/a%20b.txt"});
    // A list of one file is offered as a single text too, and the %20 escape has to survive the
    // trip in both forms.
    EXPECT_EQ(unitsOf(data->getData(String("string"))), u"file:///tmp/a%20b.txt");
    EXPECT_TRUE(data->hasFormat(String("string")));
    EXPECT_FALSE(data->hasFormat(String("other")));
    EXPECT_EQ(data->getData(String("other")), nullptr);
}

TEST_F(TransferRoundTripTest, WebAddressComesBackAsAnAddress)
{
    P<IMultiFormatData> source = makeData(u"uri", {{u"string", text(u"http://example.com/x?y")}});
    P<CMultiFormatDataToDataObject> object(new CMultiFormatDataToDataObject(source.get()), takeOver);
    auto data = read(object.get());
    EXPECT_EQ(unitsOf(data->getContentType()), u"uri");
    // Without a file there is no drop to read, so the address is the only format and sets the
    // content type.
    EXPECT_EQ(formatNames(*data), std::vector<std::u16string>{u"string"});
    EXPECT_EQ(unitsOf(data->getData(String("string"))), u"http://example.com/x?y");
}

TEST_F(TransferRoundTripTest, InProcessObjectComesBackWhileTheDataObjectLives)
{
    P<CObject> payload(new CObject, takeOver);
    P<IMultiFormatData> source = makeData(u"x/app", {{u"thing one", P<IBase>(payload.get())}});
    P<CMultiFormatDataToDataObject> object(new CMultiFormatDataToDataObject(source.get()), takeOver);
    source = nullptr; // the data object keeps what it needs
    {
        // The reader holds a reference to the data object, so it has to go at the end of this
        // scope. Otherwise setting object to null further down would not end the data object, and
        // the count of 1 would not be reached.
        auto data = read(object.get());
        // The names are taken as they stand, escapes included.
        EXPECT_EQ(unitsOf(data->getContentType()), u"x%2fapp");
        EXPECT_EQ(formatNames(*data), std::vector<std::u16string>{u"thing%20one"});
        EXPECT_EQ(data->getData(String("thing%20one")).get(), payload.get());
        EXPECT_EQ(data->getDataTakingName(P<IString>(String("thing%20one").get())).get(), payload.get());
    }

    // Once the data object is gone, its token finds nothing and the object is free.
    const std::u16string name = u"orvo.objectPtr:contentType=x%2fapp&format=thing%20one";
    // Rendered while the data object is alive, so the block carries a token that was valid when it
    // was made.
    const std::string block = renderObject(*object, name);
    object = nullptr;
    // The one reference left is the test's own: the source, the data object and the reader have
    // all let go of the payload.
    EXPECT_EQ(payload->getReferenceCount(), 1);
    // The name, the length and the process id are still right, so the token alone decides that
    // nothing is found.
    auto stale = readFixed({{describe(format(name)), block}});
    EXPECT_TRUE(formatNames(*stale).empty());
    EXPECT_EQ(unitsOf(stale->getContentType()), u"");
}

TEST_F(TransferRoundTripTest, ForeignObjectBlocksAreIgnored)
{
    P<IBase> payload(new CObject, takeOver);
    P<IMultiFormatData> source = makeData(u"x", {{u"f", payload}});
    P<CMultiFormatDataToDataObject> object(new CMultiFormatDataToDataObject(source.get()), takeOver);
    const std::u16string name = u"orvo.objectPtr:contentType=x&format=f";
    // The data object stays alive to the end of the test, because the accepted cases look up its
    // token. The rejected cases start from this block or its token and change one thing, so each
    // shows a single reason for refusal.
    const std::string live = renderObject(*object, name);
    const uint32_t self = GetCurrentProcessId();
    const uint64_t token = tokenOf(live);

    struct Case {
        const char* name;
        std::u16string formatName;
        std::string block;
        bool accepted;
    };
    // The last four cases vary the format name and keep the live block. The key must be exactly
    // "format", so "formats=f" is refused, while text after a further ampersand is dropped:
    // "format=f&more" still gives the format "f".
    const Case cases[] = {
        {"the live block", name, live, true},
        {"another process", name, objectBlock(self + 1, token), false},
        {"a forged token", name, objectBlock(self, token ^ 0x5A5A5A5A5A5A5A5Aull), false},
        {"token zero", name, objectBlock(self, 0), false},
        {"a raw address", name, objectBlock(self, reinterpret_cast<uintptr_t>(payload.get())), false},
        {"the old 8-byte layout", name, live.substr(0, 8), false},
        {"a longer block", name, live + "xx", false},
        {"no format key", u"orvo.objectPtr:contentType=x&formats=f", live, false},
        {"no content type key", u"orvo.objectPtr:type=x&format=f", live, false},
        {"no ampersand", u"orvo.objectPtr:contentType=x", live, false},
        {"extra parameters", u"orvo.objectPtr:contentType=x&format=f&more", live, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = readFixed({{describe(format(c.formatName)), c.block}});
        if (c.accepted) {
            EXPECT_EQ(formatNames(*data), std::vector<std::u16string>{u"f"});
            // The same object must come back, not a copy, hence the comparison of addresses.
            EXPECT_EQ(data->getData(String("f")).get(), payload.get());
        } else {
            EXPECT_TRUE(formatNames(*data).empty());
        }
    }
}

TEST_F(TransferRoundTripTest, FileDropsBecomeFileLists)
{
    // single is true where the drop holds exactly one path; just then the reader also offers
    // "string" with that one address. A drop without files still has its content type and an empty
    // list.
    struct Case {
        const char* name;
        std::string block;
        std::vector<std::u16string> uris;
        bool single;
    };
    // In the last case "/tmp/a" takes 6 units or 12 bytes after the 20-byte header, so the cut at
    // 32 removes both terminators of the 36-byte block and the path has to end with the block. The
    // narrow case stores U+00E9 as the single byte E9; it comes back unescaped, whereas a space
    // becomes %20.
    const Case cases[] = {
        {"two files", fileDrop({u"/tmp/a", u"/tmp/b c"}), {u"file:///tmp/a", u"file:///tmp/b%20c"}, false},
        {"one file", fileDrop({u"/tmp/a"}), {u"file:///tmp/a"}, true},
        {"no files", fileDrop({}), {}, false},
        {"relative paths stay relative",
         fileDrop({u"rel/x y", u"/ok"}),
         {u"rel/x%20y", u"file:///ok"},
         false},
        {"narrow paths", fileDrop({u"/tmp/\u00e9t\u00e9"}, false), {u"file:///tmp/\u00e9t\u00e9"}, true},
        {"no terminator", fileDrop({u"/tmp/a"}).substr(0, 20 + 12), {u"file:///tmp/a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = readFixed({{describe(CF_HDROP), c.block}});
        EXPECT_EQ(unitsOf(data->getContentType()), u"multipleURIs");
        EXPECT_EQ(textsOf(data->getData(String("stringEnum"))), c.uris);
        EXPECT_EQ(data->hasFormat(String("string")), c.single);
        if (c.single) {
            EXPECT_EQ(unitsOf(data->getData(String("string"))), c.uris[0]);
        }
    }
}

TEST_F(TransferRoundTripTest, BrokenBlocksAndMediaAreSkipped)
{
    std::string offsetPastEnd = fileDrop({u"/a"});
    // Byte 0 is the low byte of the offset to the path list. The block has 28 bytes, 20 of header,
    // 4 of path and 4 of terminators, so 200 points well past its end.
    offsetPastEnd[0] = static_cast<char>(200);
    struct Case {
        const char* name;
        std::vector<Entry> entries;
    };
    // The third value of an entry makes its GetData fail. For the stream medium GetData would
    // still deliver a good global block, so it is the medium named in the description that must
    // make the reader pass it over.
    const Case cases[] = {
        {"empty drop block", {{describe(CF_HDROP), ""}}},
        {"three-byte drop block", {{describe(CF_HDROP), "abc"}}},
        {"offset past the block", {{describe(CF_HDROP), offsetPastEnd}}},
        {"failing GetData", {{describe(CF_HDROP), fileDrop({u"/a"}), true}}},
        {"not a global-memory medium", {{describe(CF_HDROP, TYMED_ISTREAM), fileDrop({u"/a"})}}},
        {"an unknown format", {{describe(CF_UNICODETEXT), wideBytes(u"text")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = readFixed(c.entries);
        EXPECT_TRUE(formatNames(*data).empty());
        // A skipped block must not leave its content type behind either.
        EXPECT_EQ(unitsOf(data->getContentType()), u"");
    }
}

TEST_F(TransferRoundTripTest, FirstContentTypeWins)
{
    const Entry drop{describe(CF_HDROP), fileDrop({u"/a"})};
    const Entry url{describe(format(u"UniformResourceLocatorW")),
                    wideBytes(u"http://x/") + std::string(2, '\0')};
    auto dropFirst = readFixed({drop, url});
    EXPECT_EQ(unitsOf(dropFirst->getContentType()), u"multipleURIs");
    EXPECT_EQ(formatNames(*dropFirst), (std::vector<std::u16string>{u"stringEnum", u"string"}));
    auto urlFirst = readFixed({url, drop});
    EXPECT_EQ(unitsOf(urlFirst->getContentType()), u"uri");
    // Formats are not merged: the drop comes second here, and its "stringEnum" does not join those
    // of the address.
    EXPECT_EQ(formatNames(*urlFirst), std::vector<std::u16string>{u"string"});
    EXPECT_EQ(unitsOf(urlFirst->getData(String("string"))), u"http://x/");
    // An address without its terminator still ends within the block.
    auto unterminated = readFixed({{url.description, wideBytes(u"http://y/")}});
    EXPECT_EQ(unitsOf(unterminated->getData(String("string"))), u"http://y/");
}

TEST_F(TransferRoundTripTest, LongFormatNamesAreReadWhole)
{
    P<IBase> payload(new CObject, takeOver);
    // The registered name is longer still, as it also carries the prefix and the content type. A
    // reader that cut it to a shorter buffer would return fewer than 1500 letters. makeData keeps
    // only the pointer, so this string has to outlive the source.
    const std::u16string formatName(1500, u'f');
    P<IMultiFormatData> source = makeData(u"x", {{formatName.c_str(), payload}});
    P<CMultiFormatDataToDataObject> object(new CMultiFormatDataToDataObject(source.get()), takeOver);
    auto data = read(object.get());
    EXPECT_EQ(formatNames(*data), std::vector<std::u16string>{formatName});
}

// Random blocks in each format read without escaping exceptions (and, under
// the sanitizers, without reading past them).
TEST_F(TransferRoundTripTest, RandomBlocksAreReadSafely)
{
    const CLIPFORMAT formats[] = {CF_HDROP, format(u"UniformResourceLocatorW"),
                                  format(u"orvo.objectPtr:contentType=x&format=f")};
    // The fixed seed gives the same blocks on each run, so the round number in a failure is enough
    // to repeat it.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        // Sizes run from 0 to 47 and so include empty blocks and ones shorter than a drop header.
        std::string block(random() % 48, '\0');
        for (char& byte : block) {
            // About a quarter of the bytes are forced to zero so that terminators turn up often;
            // evenly spread bytes would seldom have them.
            byte = static_cast<char>(random() % 4 == 0 ? 0 : random());
        }
        // Half of the blocks with room for it get a small offset in their first four bytes, low
        // byte first. It runs from 0 to size + 1, so for 10 bytes it is 0 to 11 and falls inside,
        // at and just past the end. A purely random offset would nearly always be far outside.
        if (block.size() >= 4 && random() % 2) {
            block[0] = static_cast<char>(random() % (block.size() + 2));
            block[1] = block[2] = block[3] = 0;
        }
        SCOPED_TRACE(round);
        EXPECT_NO_THROW(readFixed({{describe(formats[round % 3]), block}}));
    }
}

TEST_F(TransferRoundTripTest, NullDataObjectGivesEmptyData)
{
    // A reader without a data object has to behave like one that found no formats.
    auto data = read(nullptr);
    EXPECT_TRUE(formatNames(*data).empty());
}

} // namespace
} // namespace orvo::win32::test
