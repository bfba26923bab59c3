/*
 * Checks the layout of the file drop record and who frees what in ReleaseStgMedium. A medium
 * without an owner has its global block freed, one with pUnkForRelease gets a Release on that
 * object instead, and a stream medium gives up one reference. CountedStream makes the reference
 * count visible, and isLiveBlock tells whether a block still exists.
 */
#include "winapi/kernel32/memory.h"
#include "winapi/ole32/dataobject.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace winapi;

namespace {

// Counts Release calls; never destroyed through them.
class CountedStream : public IStream {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    ULONG references = 1;
};

// GlobalSize can return 0 for a valid handle too, so the last error decides, and it is cleared
// first to rule out an older one.
bool isLiveBlock(HGLOBAL block)
{
    SetLastError(0);
    return GlobalSize(block) != 0 || GetLastError() != ERROR_INVALID_HANDLE;
}

} // namespace

TEST(DataObject, RecordLayouts)
{
    EXPECT_EQ(sizeof(DROPFILES), 20u); // pFiles of a file drop is sizeof(DROPFILES)
    EXPECT_EQ(offsetof(DROPFILES, fWide), 16u);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(format.cfFormat, 15);
}

TEST(DataObject, ReleaseStgMediumFreesGlobalMemory)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(block, nullptr);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    ReleaseStgMedium(&medium);
    EXPECT_FALSE(isLiveBlock(block));
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    EXPECT_EQ(medium.hGlobal, nullptr);
    ReleaseStgMedium(&medium); // nothing left to free
    ReleaseStgMedium(nullptr);
}

TEST(DataObject, ReleaseStgMediumLeavesMemoryToItsOwner)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    CountedStream owner;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = &owner;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(owner.references, 0u);
    EXPECT_TRUE(isLiveBlock(block));
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    // The block was left alone, so the test has to free it itself.
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(DataObject, ReleaseStgMediumReleasesStreams)
{
    CountedStream stream;
    // Two references now, so one Release leaves 1.
    stream.AddRef();
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = &stream;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(stream.references, 1u);
    EXPECT_EQ(medium.tymed, TYMED_NULL);
}
