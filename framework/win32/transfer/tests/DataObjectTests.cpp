/*
 * Exercises CMultiFormatDataToDataObject through its COM interface, with small in-memory data
 * objects as the source. The fixture wraps such data, lists the offered formats through the
 * enumerator and renders one format to a byte string. The tests compare those formats and bytes
 * with expected values, then cover the refusals, the object block, data that changes after
 * wrapping, reference counts and the enumerator's position.
 */
#include "TransferTestObjects.h"
#include "orvo/Exceptions.h"
#include "orvo/win32/CMultiFormatDataToDataObject.h"
#include "winapi/kernel32/system.h"

#include <gtest/gtest.h>

namespace orvo::win32::test {
namespace {

using namespace winapi;

// The name is spelled out here, so changing kURLFormatName alone makes these tests fail.
CLIPFORMAT urlFormat()
{
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"UniformResourceLocatorW"));
}

CLIPFORMAT objectFormat(const char16_t* name)
{
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name));
}

class DataObjectTest : public ::testing::Test {
protected:
    P<CMultiFormatDataToDataObject> wrap(const P<IMultiFormatData>& data)
    {
        // takeOver adopts the reference the new object starts with, so the count is 1 while the
        // test holds it alone.
        return P<CMultiFormatDataToDataObject>(new CMultiFormatDataToDataObject(data.get()), takeOver);
    }

    // Lists the format ids in enumeration order and checks the fields that offer sets alike for
    // all formats.
    static std::vector<CLIPFORMAT> offered(CMultiFormatDataToDataObject& object)
    {
        std::vector<CLIPFORMAT> formats;
        IEnumFORMATETC* descriptions = nullptr;
        EXPECT_EQ(object.EnumFormatEtc(DATADIR_GET, &descriptions), S_OK);
        FORMATETC record{};
        // Asking for one record at a time makes S_OK mean that the record was filled, so no
        // fetched count is needed.
        while (descriptions->Next(1, &record, nullptr) == S_OK) {
            EXPECT_EQ(record.dwAspect, DVASPECT_CONTENT);
            EXPECT_EQ(record.lindex, -1);
            EXPECT_EQ(record.tymed, TYMED_HGLOBAL);
            EXPECT_EQ(record.ptd, nullptr);
            formats.push_back(record.cfFormat);
        }
        descriptions->Release();
        return formats;
    }

    static std::string render(CMultiFormatDataToDataObject& object, CLIPFORMAT format)
    {
        FORMATETC description = describe(format);
        STGMEDIUM medium{};
        EXPECT_EQ(object.GetData(&description, &medium), S_OK);
        EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
        EXPECT_EQ(medium.pUnkForRelease, nullptr);
        // The bytes are copied out before ReleaseStgMedium frees the block. The null check lets a
        // failed GetData show up as a failed expectation and not as a crash.
        std::string bytes = medium.hGlobal ? bytesOf(medium.hGlobal) : std::string();
        ReleaseStgMedium(&medium);
        return bytes;
    }
};

// The vectors are compared whole, so the order counts as well as the set: file drop, address text,
// object format.
TEST_F(DataObjectTest, OffersFormatsByContent)
{
    const CLIPFORMAT uriObject = objectFormat(u"orvo.objectPtr:contentType=uri&format=string");
    const CLIPFORMAT listObject = objectFormat(u"orvo.objectPtr:contentType=multipleURIs&format=stringEnum");
    const CLIPFORMAT otherObject = objectFormat(u"orvo.objectPtr:contentType=x%2fapp&format=a%20b");
    struct Case {
        const char* name;
        P<IMultiFormatData> data;
        std::vector<CLIPFORMAT> formats;
    };
    // The list cases cover both conditions separately: the file drop needs all entries to be file
    // URIs, which an empty list satisfies, and the address text needs exactly one entry. In the
    // last case the content type is neither of the two URI kinds, so the object format remains,
    // with "/" and the space escaped in its name.
    const Case cases[] = {
        {"web address",
         makeData(u"uri", {{u"string", text(u"http://example.com/a")}}),
         {urlFormat(), uriObject}},
        {"file address",
         makeData(u"uri", {{u"string", text(u"file:///tmp/a.txt")}}),
         {CF_HDROP, urlFormat(), uriObject}},
        {"empty list", makeData(u"multipleURIs", {{u"stringEnum", textEnum({})}}), {CF_HDROP, listObject}},
        {"one file",
         makeData(u"multipleURIs", {{u"stringEnum", textEnum({u"file:///a"})}}),
         {CF_HDROP, urlFormat(), listObject}},
        {"two files",
         makeData(u"multipleURIs", {{u"stringEnum", textEnum({u"file:///a", u"file:///b"})}}),
         {CF_HDROP, listObject}},
        {"a web address among files",
         makeData(u"multipleURIs", {{u"stringEnum", textEnum({u"file:///a", u"http://x/"})}}),
         {listObject}},
        {"other content escaped", makeData(u"x/app", {{u"a b", text(u"v")}}), {otherObject}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = wrap(c.data);
        EXPECT_EQ(offered(*object), c.formats);
    }
}

TEST_F(DataObjectTest, FileAddressRendersAsFileDropAndText)
{
    auto object = wrap(makeData(u"uri", {{u"string", text(u"file:///tmp/a%20b.txt")}}));
    const std::string drop = render(*object, CF_HDROP);
    EXPECT_EQ(drop, fileDrop({u"/tmp/a b.txt"}));
    // The path has 12 units, so 24 bytes, followed by its own NUL and the closing NUL at 2 bytes
    // each: 20 + 24 + 4 = 48.
    EXPECT_EQ(drop.size(), 20 + 2 * 12 + 4u);
    // The address text keeps the escape %20, while the file drop above holds the decoded space.
    EXPECT_EQ(render(*object, urlFormat()), wideBytes(u"file:///tmp/a%20b.txt") + std::string(2, '\0'));
}

// "file:" converts to an empty path. Such entries must leave no trace in the block, neither a
// stray NUL that would end the list early nor extra bytes at the end.
TEST_F(DataObjectTest, FileDropOfAListSkipsEmptyPathsInSizeAndContent)
{
    struct Case {
        const char* name;
        std::vector<const char16_t*> uris;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {"empty list", {}, {}},
        {"two files", {u"file:///a", u"file:///b/c"}, {u"/a", u"/b/c"}},
        {"empty paths between", {u"file:", u"file:///a", u"file:", u"file:", u"file:///b"}, {u"/a", u"/b"}},
        {"only empty paths", {u"file:", u"file:"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = wrap(makeData(u"multipleURIs", {{u"stringEnum", textEnum(c.uris)}}));
        EXPECT_EQ(render(*object, CF_HDROP), fileDrop(c.paths));
    }
}

// The entry is a web address, so this list has no file drop, yet its single entry can still be
// rendered as text.
TEST_F(DataObjectTest, SingleListEntryRendersAsText)
{
    auto object = wrap(makeData(u"multipleURIs", {{u"stringEnum", textEnum({u"http://example.com/"})}}));
    EXPECT_EQ(render(*object, urlFormat()), wideBytes(u"http://example.com/") + std::string(2, '\0'));
}

TEST_F(DataObjectTest, MediumAndDescriptionChecks)
{
    auto object = wrap(makeData(u"uri", {{u"string", text(u"http://example.com/")}}));
    const CLIPFORMAT uriObject = objectFormat(u"orvo.objectPtr:contentType=uri&format=string");

    FORMATETC stream = describe(urlFormat(), TYMED_ISTREAM);
    // Contains the right medium among others, which GetDataHere refuses because it asks for
    // TYMED_HGLOBAL exactly.
    FORMATETC both = describe(urlFormat(), TYMED_ISTREAM | TYMED_HGLOBAL);
    FORMATETC drop = describe(CF_HDROP);
    FORMATETC url = describe(urlFormat());
    FORMATETC otherAspect = describe(urlFormat());
    // Any aspect other than the offered DVASPECT_CONTENT makes the descriptions differ.
    otherAspect.dwAspect = 4;
    // Needs no release: the calls that use it fail before any memory is allocated.
    STGMEDIUM medium{};
    EXPECT_EQ(object->QueryGetData(&stream), DV_E_TYMED);
    EXPECT_EQ(object->QueryGetData(&drop), DV_E_FORMATETC);
    EXPECT_EQ(object->QueryGetData(&url), S_OK);
    EXPECT_EQ(object->QueryGetData(&otherAspect), DV_E_FORMATETC);
    EXPECT_EQ(object->GetData(&stream, &medium), DV_E_TYMED);
    EXPECT_EQ(object->GetData(&drop, &medium), DV_E_FORMATETC);
    EXPECT_EQ(object->GetDataHere(&both, &medium), DV_E_TYMED);

    // GetDataHere fills a block that is large enough and refuses a smaller one.
    FORMATETC objectDescription = describe(uriObject);
    STGMEDIUM small{};
    small.tymed = TYMED_HGLOBAL;
    // The object block takes 12 bytes, so this one is too small.
    small.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(object->GetDataHere(&objectDescription, &small), STG_E_MEDIUMFULL);
    ReleaseStgMedium(&small);
    STGMEDIUM large{};
    large.tymed = TYMED_HGLOBAL;
    large.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 64);
    EXPECT_EQ(object->GetDataHere(&url, &large), S_OK);
    // The address has 19 units, which with the NUL makes 40 bytes. The rest of the 64-byte block
    // is not written, so it is left out of the comparison.
    EXPECT_EQ(bytesOf(large.hGlobal).substr(0, 40), wideBytes(u"http://example.com/") + std::string(2, '\0'));
    ReleaseStgMedium(&large);

    FORMATETC canonical{};
    EXPECT_EQ(object->GetCanonicalFormatEtc(&url, &canonical), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(canonical.cfFormat, url.cfFormat);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(object->SetData(&url, &medium, 0), E_NOTIMPL);
    IEnumFORMATETC* formats = nullptr;
    // The direction is refused before the pointer is used, so formats stays null and there is
    // nothing to release.
    EXPECT_EQ(object->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    DWORD connection = 0;
    EXPECT_EQ(object->DAdvise(&url, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(object->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(object->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
}

// Checks the 12-byte layout of process id and token, and that rendering again swaps the object
// under its token instead of registering a second one.
TEST_F(DataObjectTest, ObjectFormatCarriesProcessIdAndToken)
{
    auto object = wrap(makeData(u"uri", {{u"string", text(u"http://example.com/")}}));
    const std::string block = render(*object, objectFormat(u"orvo.objectPtr:contentType=uri&format=string"));
    ASSERT_EQ(block.size(), 12u);
    uint32_t processId = 0;
    // Reads the first four bytes as a native integer, which matches the block's low-byte-first
    // order on a little-endian machine.
    std::memcpy(&processId, block.data(), 4);
    EXPECT_EQ(processId, GetCurrentProcessId());
    // The same token each time, and no address of the object.
    EXPECT_EQ(render(*object, objectFormat(u"orvo.objectPtr:contentType=uri&format=string")), block);
}

TEST_F(DataObjectTest, MissingListObjectIsACastError)
{
    // The list is offered while the data has it; rendering finds a text instead.
    class CChangingData : public CTestMultiFormatData {
    public:
        CChangingData() : CTestMultiFormatData(u"multipleURIs", {{u"stringEnum", textEnum({u"file:///a"})}})
        {
        }
        P<IBase> getData(const String& format) override
        {
            // The first call comes from the constructor of the data object under test, which sees
            // a list and offers the file drop. The next one comes from render, which gets a text
            // and cannot cast it to IConstEnum.
            return ++m_calls == 1 ? CTestMultiFormatData::getData(format) : text(u"not a list");
        }

    private:
        int m_calls = 0;
    };
    auto object = wrap(P<IMultiFormatData>(new CChangingData, takeOver));
    FORMATETC drop = describe(CF_HDROP);
    STGMEDIUM medium{};
    EXPECT_THROW(object->GetData(&drop, &medium), CCastError);
}

// Reads the true count from getReferenceCount, because Release returns a fixed 1.
TEST_F(DataObjectTest, ComIdentity)
{
    auto object = wrap(makeData(u"uri", {{u"string", text(u"http://example.com/")}}));
    void* answer = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IDataObject, &answer), S_OK);
    EXPECT_EQ(answer, static_cast<IDataObject*>(object.get()));
    // One reference is held by the test and one was added by QueryInterface.
    EXPECT_EQ(object->getReferenceCount(), 2);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, &answer), S_OK);
    // Gives back the reference taken by the IUnknown query, so that the final count shows that the
    // refused query added none.
    object->Release();
    EXPECT_EQ(object->QueryInterface(IID_IEnumFORMATETC, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1);
}

// Walks three formats through the enumerator, past the end and back, and checks that enumerators
// return their hold on the data object.
TEST_F(DataObjectTest, FormatEnumeratorNextSkipResetClone)
{
    auto object = wrap(makeData(u"uri", {{u"string", text(u"file:///a")}})); // three formats
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    EXPECT_EQ(object->getReferenceCount(), 2); // the enumerator keeps the data object

    FORMATETC records[4]{};
    // Starts at a value no call can produce here, so an unwritten count would be noticed.
    ULONG fetched = 99;
    EXPECT_EQ(formats->Next(2, records, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(records[0].cfFormat, CF_HDROP);
    // One of the three formats is left: it is still delivered, and S_FALSE says that fewer came
    // than were asked for.
    EXPECT_EQ(formats->Next(2, records, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(formats->Next(1, records, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Next(1, nullptr, &fetched), E_POINTER);

    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(2), S_OK);
    // From position 2 one format is left, so the position goes to the end, and the Next below
    // finds nothing.
    EXPECT_EQ(formats->Skip(2), S_FALSE);
    EXPECT_EQ(formats->Next(1, records, &fetched), S_FALSE);

    IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(formats->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Next(4, records, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    copy->Release();
    formats->Release();
    // Both enumerators are released, so the test's own reference is the last one.
    EXPECT_EQ(object->getReferenceCount(), 1);
}

} // namespace
} // namespace orvo::win32::test
