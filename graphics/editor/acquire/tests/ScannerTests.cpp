// Scanner access over the scripted source manager: the triplets in their
// order, the transfer count read back, the scan loop, the DIB checks and
// conversion, and the manager missing.

#include "graphics/components/DialogRunner.h"
#include "graphics/components/ScanManager.h"
#include "graphics/components/Twain_MSW.h"
#include "orvo/Signal.h"
#include "twainfake/FakeSourceManager.h"

#include "testsupport/WxTesting.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

using namespace graphics::components;
using namespace twain;

namespace {

// A packed DIB: header, `colours` table entries (grey ramp), rows filled by
// `pixel` (byte value per row index and byte index).
std::vector<unsigned char> makeDib(int bits, int width, int height, int colours = -1,
                                   std::uint32_t compression = 0)
{
    // A negative count asks for the full table: 256 entries at 8 bits, 2 at 1 bit, none above 8
    // bits. An explicit count is taken as it is, even an invalid one such as 257.
    const int table = colours >= 0 ? colours : (bits <= 8 ? 1 << bits : 0);
    // Rows are padded to whole 32-bit words: 13 pixels of 24 bits are 312 bits, and (312 + 31) /
    // 32 * 4 gives 40 bytes. The wide type keeps large pictures from overflowing.
    const long long rowSize = (static_cast<long long>(bits) * width + 31) / 32 * 4;
    // A negative height marks a top-down picture. The buffer needs the absolute row count, while
    // the header below keeps the sign.
    const long long rows = height < 0 ? -static_cast<long long>(height) : height;
    // The vector starts zeroed, so the pixel rows are all zero and a test writes only the bytes it
    // checks.
    std::vector<unsigned char> dib(40 + table * 4 + rowSize * rows);
    BitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biCompression = compression;
    // Zero means the full table for the bit count by the DIB convention, so only an explicit count
    // is written.
    header.biClrUsed = colours >= 0 ? colours : 0;
    std::memcpy(dib.data(), &header, sizeof header);
    for (int i = 0; i < table; ++i) {
        // The ramp runs from 0 to 255: three entries give 0, 127 and 255. The lower bound of 1
        // avoids a division by zero for a table of one entry.
        const unsigned char v = static_cast<unsigned char>(i * 255 / std::max(1, table - 1));
        dib[40 + i * 4] = v; // B
        dib[40 + i * 4 + 1] = v;
        dib[40 + i * 4 + 2] = v;
    }
    return dib;
}

// Stands in for real message boxes: it answers at once, so no dialog can block a test, and keeps
// "caption: message" for comparison.
class RecordingRunner : public IDialogRunner {
public:
    std::optional<int> showMessage(wxWindow*, const wxString& message, const wxString& caption, long) override
    {
        messages.push_back(caption + ": " + message);
        return wxOK;
    }
    std::vector<wxString> messages;
};

// Converts each delivered bitmap to an image, since the tests read single pixels from it.
class Listener : public IImageScanner::IListener {
public:
    void onImageAcquired(const wxBitmap& bitmap) override { images.push_back(bitmap.ConvertToImage()); }
    std::vector<wxImage> images;
};

// Each test gets a fresh frame, runner and listener. A test fills a script, passes it to scanner()
// and then checks the recorded calls, messages and pictures.
class Scanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous runner is kept and put back in TearDown, because the installed one is a
        // member and dies with the fixture.
        m_previous = setDialogRunner(&runner);
        frame = new wxFrame(nullptr, wxID_ANY, "scan", wxDefaultPosition, wxSize(200, 150));
        frame->Show();
    }
    void TearDown() override
    {
        setDialogRunner(m_previous);
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
    orvo::P<CTwain_MSW> scanner(const twainfake::Script& script)
    {
        // The script must be in place before the object is created, since creation already opens
        // the source manager and so makes the first recorded call.
        twainfake::setScript(script);
        auto twain = orvo::createObject<CTwain_MSW>(frame, VELMORA_TWAIN_FAKE);
        twain->setListener(&listener);
        return twain;
    }
    // Reduces the recorded calls to their message codes in call order. Data groups and argument
    // types are dropped; tests that need them use callsOf.
    std::vector<TW_UINT16> messagesSent() const
    {
        std::vector<TW_UINT16> out;
        for (const auto& call : twainfake::calls()) {
            out.push_back(call.msg);
        }
        return out;
    }

    RecordingRunner runner;
    Listener listener;
    wxFrame* frame = nullptr;

private:
    IDialogRunner* m_previous = nullptr;
};

TEST_F(Scanner, AScanRunsTheTripletsInOrderAndDeliversThePicture)
{
    twainfake::Script script;
    // The null event comes first to show that the loop passes over it and starts the transfer only
    // at the second event. Both appear as MSG_PROCESSEVENT in the expected list.
    script.events = {MSG_NULL, MSG_XFERREADY};
    script.imageInfo.ImageWidth = 13;
    script.imageInfo.ImageLength = 3;
    script.imageInfo.BitsPerPixel = 24;
    script.dib = makeDib(24, 13, 3);
    // Pixels are stored blue, green, red, so offset 2 is the red byte. The height is positive, so
    // the first stored row is the bottom one and the value must turn up at y = 2.
    script.dib[40 + 2] = 200; // bottom row, first pixel: red 200
    auto twain = scanner(script);
    ASSERT_TRUE(twain->isAvailable());
    EXPECT_TRUE(twain->isManagerOpen());
    ASSERT_TRUE(twain->acquire(nullptr));

    ASSERT_EQ(listener.images.size(), 1u);
    const wxImage& image = listener.images[0];
    EXPECT_EQ(image.GetSize(), wxSize(13, 3));
    EXPECT_EQ(image.GetRed(0, 2), 200);
    EXPECT_EQ(image.GetRed(0, 0), 0);
    EXPECT_TRUE(twain->isDone());
    ASSERT_NE(twain->getLastImage(), nullptr);

    const std::vector<TW_UINT16> expected = {MSG_OPENDSM,  MSG_GETDEFAULT,   MSG_OPENDS,       MSG_SET,
                                             MSG_ENABLEDS, MSG_PROCESSEVENT, MSG_PROCESSEVENT, MSG_GET,
                                             MSG_GET,      MSG_ENDXFER};
    EXPECT_EQ(messagesSent(), expected);
    const twainfake::Call& open = twainfake::calls().front();
    // The application identity goes in with Id 0, as the source manager is the one that assigns it
    // when it is opened.
    EXPECT_EQ(open.origin.Id, 0u);
    EXPECT_EQ(open.origin.Version.MajorNum, 3);
    EXPECT_EQ(open.origin.Version.MinorNum, 5);
    EXPECT_EQ(open.origin.Version.Language, TWLG_USA);
    EXPECT_EQ(open.origin.Version.Country, TWCY_USA);
    EXPECT_STREQ(open.origin.Version.Info, "3.5");
    EXPECT_EQ(open.origin.ProtocolMajor, 1);
    EXPECT_EQ(open.origin.ProtocolMinor, 8);
    // Copied to a local first because EXPECT_EQ takes its arguments by reference, which cannot
    // bind to a packed field. The value 3 is DG_CONTROL (1) with DG_IMAGE (2).
    const TW_UINT32 groups = open.origin.SupportedGroups; // packed
    EXPECT_EQ(groups, 3u);
    const auto enable = twainfake::callsOf(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS);
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0].ui.ShowUI, 1);
    EXPECT_EQ(enable[0].ui.ModalUI, 1);
    const void* parent = enable[0].ui.hParent; // packed
    EXPECT_EQ(parent, frame->GetHandle());

    // Releasing goes back to state 1: disable, close the source and the manager.
    const std::size_t before = twainfake::calls().size();
    // Dropping the pointer runs the whole teardown before the next line. The calls are appended to
    // the same record, so only those from index "before" on belong to it.
    twain = nullptr;
    const std::vector<TW_UINT16> all = messagesSent();
    const std::vector<TW_UINT16> after(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(after, (std::vector<TW_UINT16>{MSG_DISABLEDS, MSG_CLOSEDS, MSG_CLOSEDSM}));
    EXPECT_TRUE(runner.messages.empty());
}

TEST_F(Scanner, ACheckedTransferCountIsReadBackAndSetAgainUnsigned)
{
    twainfake::Script script;
    // TWRC_CHECKSTATUS means the source took the request but changed the value. The scanner must
    // then ask for the value in force and set it again, which explains two sets and one get.
    script.codes[{DG_CONTROL, DAT_CAPABILITY, MSG_SET}] = {TWRC_CHECKSTATUS};
    script.answerItem = 1;
    script.events = {MSG_CLOSEDSREQ};
    auto twain = scanner(script);
    ASSERT_TRUE(twain->acquire(nullptr));
    const auto sets = twainfake::callsOf(DG_CONTROL, DAT_CAPABILITY, MSG_SET);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].cap, CAP_XFERCOUNT);
    EXPECT_EQ(sets[0].conType, TWON_ONEVALUE);
    EXPECT_EQ(sets[0].itemType, TWTY_INT16);
    EXPECT_EQ(sets[0].item, 1u);
    // The packed one-value container is a 2-byte item type followed by a 4-byte item.
    EXPECT_EQ(sets[0].containerSize, 6u);
    EXPECT_EQ(sets[1].itemType, TWTY_UINT16);
    EXPECT_EQ(sets[1].item, 1u);
    const auto gets = twainfake::callsOf(DG_CONTROL, DAT_CAPABILITY, MSG_GET);
    ASSERT_EQ(gets.size(), 1u);
    // The query leaves the container type open, so the source may choose it; the scanner has to
    // check what it gets back.
    EXPECT_EQ(gets[0].conType, TWON_DONTCARE16);
    EXPECT_EQ(twain->getTransferCount(), 1);
    // MSG_CLOSEDSREQ ends the scan without a picture.
    EXPECT_TRUE(listener.images.empty());
    EXPECT_TRUE(twain->isDone());
    EXPECT_FALSE(twain->isSourceOpen());
}

TEST_F(Scanner, ScansThatCannotStartEndWithoutAMessage)
{
    struct Case {
        const char* name;
        twainfake::Script script;
    };
    // The three scripts fail at successive stages: finding the default source, negotiating the
    // transfer count, and enabling the source.
    twainfake::Script noDefault;
    noDefault.hasDefaultSource = false;
    twainfake::Script enumeration; // an answer that is no one-value container
    enumeration.codes[{DG_CONTROL, DAT_CAPABILITY, MSG_SET}] = {TWRC_CHECKSTATUS};
    enumeration.answerContainer = TWON_ENUMERATION;
    twainfake::Script notEnabled;
    notEnabled.codes[{DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS}] = {TWRC_FAILURE};
    for (const Case& c : {Case{"no default source", noDefault}, Case{"enumeration", enumeration},
                          Case{"not enabled", notEnabled}}) {
        auto twain = scanner(c.script);
        EXPECT_FALSE(twain->acquire(nullptr)) << c.name;
        // No event was processed, so acquire gave up before it entered the scan loop.
        EXPECT_EQ(twainfake::eventCount(), 0) << c.name;
    }
    EXPECT_TRUE(runner.messages.empty());
    EXPECT_TRUE(listener.images.empty());
}

TEST_F(Scanner, TimersRunDuringAScanAndTheAbortSignalEndsItWithinATurn)
{
    twainfake::Script script;
    // Enough idle events to keep the scan busy until the timer acts; none of them would end it.
    script.events.assign(100000, MSG_NULL);
    auto twain = scanner(script);
    orvo::P<orvo::ISignal> abort = orvo::createSignal();
    int ticks = 0;
    int eventsAtAbort = -1;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++ticks == 3) {
            // The count is taken in the same handler that sets the signal. Finding it unchanged
            // after acquire returns proves that no further event was handled after the abort.
            eventsAtAbort = twainfake::eventCount();
            abort->set();
        }
    });
    timer.Start(5);
    // An aborted scan still returns true, since the result tells that the scan started and not
    // that a picture came. isDone stays false and tells the two apart.
    ASSERT_TRUE(twain->acquire(abort.get()));
    timer.Stop();
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(twainfake::eventCount(), eventsAtAbort);
    EXPECT_FALSE(twain->isDone());
}

TEST_F(Scanner, AQuitRequestOfTheRunningLoopEndsTheScan)
{
    twainfake::Script script;
    script.events.assign(100000, MSG_NULL);
    auto twain = scanner(script);
    wxGUIEventLoop loop;
    bool returned = false;
    int eventsAtQuit = -1;
    wxTimer start;
    wxTimer quit;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The quit timer is armed only here, so that it fires while acquire is running inside this
        // handler, nested in the outer loop.
        quit.StartOnce(30);
        returned = twain->acquire(nullptr);
        // Ends the outer loop once acquire has returned, whatever made it return.
        loop.ScheduleExit();
    });
    quit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        eventsAtQuit = twainfake::eventCount();
        loop.ScheduleExit();
    });
    start.StartOnce(10);
    loop.Run();
    EXPECT_TRUE(returned);
    // The counter starts at -1, so this shows that the quit handler really ran; the next check
    // then means that the scan stopped at that point.
    EXPECT_GE(eventsAtQuit, 0);
    EXPECT_EQ(twainfake::eventCount(), eventsAtQuit);
    EXPECT_FALSE(twain->isDone());
}

TEST_F(Scanner, RefusedTransfersShowTheErrorAndDeliverNothing)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> dib;
    };
    std::vector<unsigned char> shortBlock = makeDib(24, 13, 3);
    // 30 bytes are fewer than the 40 of the header, so the size has to be checked before any
    // header field is read.
    shortBlock.resize(30); // smaller than its header
    std::vector<unsigned char> truncated = makeDib(8, 13, 3);
    // The full block is 40 + 1024 + 3 * 16 = 1112 bytes; one byte less already makes the last row
    // incomplete.
    truncated.pop_back();
    // Each case breaks one rule. The last one has rows of 15,000 bytes, and 3496 of them make
    // 52,440,000, one row more than the largest accepted picture.
    const Case cases[] = {
        {"header above the block", shortBlock},
        {"rows above the block", truncated},
        {"2 bits", makeDib(2, 8, 2)},
        {"compression 1", makeDib(8, 8, 2, -1, 1)},
        {"table above 256", makeDib(8, 8, 2, 257)},
        {"5000 x 3496", makeDib(24, 5000, 3496)},
    };
    for (const Case& c : cases) {
        twainfake::Script script;
        // The close request after the failed transfer is what ends the loop; the event count of 2
        // below shows that the scan got that far.
        script.events = {MSG_XFERREADY, MSG_CLOSEDSREQ};
        script.dib = c.dib;
        // The runner is shared by the cases, so old messages must go before exactly one is
        // expected.
        runner.messages.clear();
        auto twain = scanner(script);
        ASSERT_TRUE(twain->acquire(nullptr)) << c.name;
        ASSERT_EQ(runner.messages.size(), 1u) << c.name;
        EXPECT_EQ(runner.messages[0],
                  "Error: Image could not be received from the scanner.\nPlease try a smaller "
                  "resolution and try again.");
        // The scan goes on until the source is closed.
        EXPECT_EQ(twainfake::eventCount(), 2) << c.name;
        EXPECT_EQ(twain->getLastImage(), nullptr);
    }
    EXPECT_TRUE(listener.images.empty());
}

TEST_F(Scanner, DibsOfEveryAcceptedFormArriveUpright)
{
    wxImage image;
    // Row sizes: 8-bit width 13 has rows of 16 bytes, 24-bit 40.
    std::vector<unsigned char> grey = makeDib(8, 13, 2);
    EXPECT_EQ(grey.size(), 40u + 1024 + 2 * 16);
    grey[40 + 1024 + 16] = 255; // top row (stored last), first pixel white
    ASSERT_TRUE(dibToImage(grey.data(), grey.size(), image));
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetRed(0, 1), 0);
    EXPECT_EQ(makeDib(24, 13, 1).size(), 40u + 40);

    // Top-down: the first stored row is the top.
    std::vector<unsigned char> topDown = makeDib(24, 2, -2);
    // Red byte of the first pixel in the first stored row. With a height of -2 that row is the top
    // one, so the value is expected at y = 0.
    topDown[40 + 2] = 255;
    ASSERT_TRUE(dibToImage(topDown.data(), topDown.size(), image));
    EXPECT_EQ(image.GetSize(), wxSize(2, 2));
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetRed(0, 1), 0);

    // Three table entries map their colours; an index past them is black.
    std::vector<unsigned char> three = makeDib(8, 4, 1, 3);
    const unsigned char row[] = {0, 1, 2, 9};
    // The rows start after the header and a table of only 3 * 4 = 12 bytes. Index 9 lies past that
    // table and must not be read from the pixel data.
    std::memcpy(three.data() + 40 + 12, row, 4);
    ASSERT_TRUE(dibToImage(three.data(), three.size(), image));
    EXPECT_EQ(image.GetRed(0, 0), 0);
    EXPECT_EQ(image.GetRed(1, 0), 127);
    EXPECT_EQ(image.GetRed(2, 0), 255);
    EXPECT_EQ(image.GetRed(3, 0), 0);

    // Line art: index 1 of the two entries, packed high bit first.
    std::vector<unsigned char> lineArt = makeDib(1, 9, 1);
    // Two table entries take 8 bytes, so the row starts at offset 48. The high bit of its first
    // byte is pixel 0 and that of its second byte is pixel 8.
    lineArt[40 + 8] = 0x80;
    lineArt[40 + 9] = 0x80;
    ASSERT_TRUE(dibToImage(lineArt.data(), lineArt.size(), image));
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetRed(1, 0), 0);
    EXPECT_EQ(image.GetRed(8, 0), 255);

    // 32 bits, and the limit: 24-bit 5000 x 3495 is 52,425,000 bytes of rows.
    std::vector<unsigned char> wide = makeDib(32, 3, 1);
    // Each pixel takes 4 bytes here, so this is the green byte of the second pixel.
    wide[40 + 4 + 1] = 77;
    ASSERT_TRUE(dibToImage(wide.data(), wide.size(), image));
    EXPECT_EQ(image.GetGreen(1, 0), 77);
    const std::vector<unsigned char> largest = makeDib(24, 5000, 3495);
    EXPECT_TRUE(dibToImage(largest.data(), largest.size(), image));
}

// The bitmap a transfer delivers has the image's pixels: widths around the
// five-pixel steps of the 24-bit rows, every bit count, both row orders.
TEST_F(Scanner, TransferBitmapsMatchTheirImages)
{
    // Negative heights are top-down pictures. Both conversions run on the same block, so
    // dibToImage, checked against known pixels in the test above, serves as the reference for
    // dibToBitmap.
    const struct {
        int bits, width, height;
    } cases[] = {{24, 1, 2}, {24, 5, 3}, {24, 6, 2}, {24, 11, -3}, {24, 16, 4},
                 {32, 7, 2}, {8, 13, 3}, {4, 9, -2}, {1, 17, 2}};
    for (const auto& c : cases) {
        std::vector<unsigned char> dib = makeDib(c.bits, c.width, c.height);
        // The table is skipped and keeps its grey ramp: 4 << 8 is 1024 bytes for 256 entries, 4 <<
        // 1 is 8 bytes for two.
        const std::size_t pixels = 40 + (c.bits <= 8 ? (4u << c.bits) : 0);
        for (std::size_t i = pixels; i < dib.size(); ++i) {
            // Gives neighbouring bytes different values, so swapped channels or shifted rows show
            // up. The byte at offset 40, for example, becomes 1491 modulo 256, which is 211.
            // Padding bytes are filled too and must not leak into the picture.
            dib[i] = static_cast<unsigned char>(i * 37 + 11);
        }
        wxImage image;
        wxBitmap bitmap;
        ASSERT_TRUE(dibToImage(dib.data(), dib.size(), image));
        ASSERT_TRUE(dibToBitmap(dib.data(), dib.size(), bitmap));
        EXPECT_EQ(bitmap.GetDepth(), 24);
        const wxImage shown = bitmap.ConvertToImage();
        ASSERT_EQ(shown.GetSize(), image.GetSize());
        EXPECT_EQ(std::memcmp(shown.GetData(), image.GetData(),
                              std::size_t(image.GetWidth()) * image.GetHeight() * 3),
                  0)
            << c.bits << " bits, width " << c.width;
    }
    wxBitmap refused;
    const std::vector<unsigned char> twoBits = makeDib(2, 4, 1);
    EXPECT_FALSE(dibToBitmap(twoBits.data(), twoBits.size(), refused));
    // A refused block leaves the caller's bitmap invalid.
    EXPECT_FALSE(refused.IsOk());
}

TEST_F(Scanner, TheManagersBlocksAreTheProgramsBlocks)
{
    using Alloc = void* (*)(unsigned, std::size_t);
    // Looks the allocator up by its exported name in the running process. A block obtained that
    // way must be known to the program's own size, lock and free functions, since memory handed
    // over in a transfer crosses this border.
    auto alloc = reinterpret_cast<Alloc>(dlsym(RTLD_DEFAULT, "velmora_winapi_GlobalAlloc"));
    ASSERT_NE(alloc, nullptr);
    void* block = alloc(0x42, 123);
    EXPECT_EQ(winapi::GlobalSize(block), 123u);
    EXPECT_NE(winapi::GlobalLock(block), nullptr);
    winapi::GlobalUnlock(block);
    // GlobalFree returns null on success and the handle on failure.
    EXPECT_EQ(winapi::GlobalFree(block), nullptr);
}

TEST_F(Scanner, WithoutTheManagerNothingIsAvailable)
{
    // The manager is one shared instance, so a path set here would stay in force after the test;
    // the last line sets it once more for that reason.
    const auto& manager = CScanManager::getInstance();
    manager->setManagerPath("/nonexistent/libtwain_32.so");
    orvo::P<IImageScanner> scanner = manager->initScanner(frame);
    // The caller gets an object even when the library cannot be loaded. That object reports itself
    // unavailable and refuses to select or scan, so no null check is needed.
    ASSERT_NE(scanner, nullptr);
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0], "Information: Scanner could not be initialized. Scanning not possible.");
    EXPECT_FALSE(scanner->isAvailable());
    EXPECT_FALSE(scanner->selectSource());
    EXPECT_FALSE(scanner->acquire(nullptr));

    // A parent that is gone is no window.
    auto* gone = new wxFrame(nullptr, wxID_ANY, "gone");
    // The weak reference turns null when the frame is deleted. The scanner is then created with a
    // null parent and must be unavailable although the library path is good.
    wxWeakRef<wxWindow> ref(gone);
    delete gone;
    EXPECT_FALSE(orvo::createObject<CTwain_MSW>(ref.get(), VELMORA_TWAIN_FAKE)->isAvailable());

    manager->setManagerPath(VELMORA_TWAIN_FAKE);
    twainfake::setScript({});
    runner.messages.clear();
    // The same manager recovers once its path is valid: a new initScanner call gives a working
    // scanner and shows no message.
    scanner = manager->initScanner(frame);
    EXPECT_TRUE(scanner->isAvailable());
    EXPECT_TRUE(runner.messages.empty());
    EXPECT_TRUE(scanner->selectSource());
    manager->setManagerPath(wxString());
}

} // namespace
