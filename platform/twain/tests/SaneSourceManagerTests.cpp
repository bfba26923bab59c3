// The source manager over SANE's "test" backend: default and selected
// sources, the transfer count, the source window's scans in colour, grey and
// line art handed over as DIBs in the program's blocks, Cancel, and SANE's
// frames turned into DIBs.

#include "GtkWindows.h"
#include "SaneScan.h"
#include "SaneTestBackend.h"
#include "twain/Twain.h"

#include "testsupport/TempDir.h"
#include "winapi/kernel32.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace twain;

namespace {

using twaintest::findNamed;
using twaintest::findShown;

// No GTK main loop runs between the tests' steps, so events are dispatched only when this is
// called. The sleep after each round gives timers and scanning work time to queue more; the
// default 20 rounds take at least 100 ms.
void pump(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        g_usleep(5000);
    }
}

// Pumps first so that the window is mapped and drawn before it is grabbed. A failed grab is
// recorded, but the test goes on.
void screenshot(GtkWidget* widget, const char* name)
{
    pump();
    std::filesystem::create_directories(VELMORA_SCREENSHOTS);
    EXPECT_TRUE(twaintest::saveWindowShot(widget, std::string(VELMORA_SCREENSHOTS) + "/" + name)) << name;
}

// Loads the source manager library for each test and holds one manager session from SetUp to
// TearDown. A test that closes the manager must leave one session open again, or the close in
// TearDown fails.
class SaneManager : public ::testing::Test {
protected:
    // SANE keeps the configuration folder it first saw: one for the suite.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        twaintest::useSaneTestBackend();
    }

    void SetUp() override
    {
        // Set before the library is loaded and asked for a default, so that a source selected in
        // one test is looked up in that test's own folder.
        setenv("XDG_CONFIG_HOME", m_user.path().c_str(), 1);
        m_library = dlopen(VELMORA_TWAIN_32, RTLD_NOW);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<DSMENTRYPROC>(dlsym(m_library, "DSM_Entry"));
        ASSERT_NE(m_entry, nullptr);
        ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_parent), TWRC_SUCCESS);
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so either pointer may still be
        // null. The manager is closed before the library holding its code is unloaded.
        if (m_entry) {
            EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_parent), TWRC_SUCCESS);
        }
        if (m_library) {
            dlclose(m_library);
        }
    }

    // The test program is the origin of each call. A null destination addresses the manager, an
    // opened source's identity addresses that source.
    TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return m_entry(&m_app, destination, dg, dat, msg, data);
    }
    // MSG_OPENDSM or MSG_CLOSEDSM.
    TW_UINT16 manager(TW_UINT16 msg) { return call(nullptr, DG_CONTROL, DAT_PARENT, msg, &m_parent); }
    // Ask directly after the failing call, as the code belongs to the latest failure. The manager
    // answers for a source's failure too.
    TW_UINT16 condition()
    {
        TW_STATUS status{};
        call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    // MSG_GETDEFAULT fills in the identity that MSG_OPENDS then opens; later calls pass the same
    // member as their destination.
    void openDefault()
    {
        ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
        ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    }
    // Enables the source with its window, sets mode and resolution, presses
    // Scan and waits for the transfer; the DIB block, or null.
    void* scan(const char* mode, int dpi, TW_IMAGEINFO& info, const char* shot = nullptr)
    {
        // Show the source's own window, modal, with no parent.
        TW_USERINTERFACE ui{1, 1, nullptr};
        EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        pump(5);
        GtkWidget* window = findShown("SourceWindow");
        EXPECT_NE(window, nullptr);
        if (!window) {
            return nullptr;
        }
        // The mode is matched against the combo's row ids, not the labels the user sees.
        gtk_combo_box_set_active_id(GTK_COMBO_BOX(findNamed(window, "ModeCombo")), mode);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(findNamed(window, "ResolutionSpin")), dpi);
        if (shot) {
            screenshot(window, shot);
        }
        gtk_button_clicked(GTK_BUTTON(findNamed(window, "ScanButton")));
        TW_UINT16 message = MSG_NULL;
        // Each turn sleeps at least 5 ms, so a scan that never reports gives up after 100 seconds
        // or more instead of hanging the suite.
        for (int turn = 0; turn < 20000 && message == MSG_NULL; ++turn) {
            // There is no native event to pass on: the call only polls whether the source has a
            // message waiting.
            TW_EVENT event{nullptr, MSG_NULL};
            if (call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
                message = event.TWMessage;
            }
            pump(1);
        }
        EXPECT_EQ(message, MSG_XFERREADY);
        EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        void* dib = nullptr;
        EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
        // Starts at 7 so that the zero expected below must have been written by the source.
        TW_PENDINGXFERS pending{7, 0};
        EXPECT_EQ(call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        TW_USERINTERFACE off{};
        EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        pump(2);
        // The window must be gone before the next scan, whose lookup by name would otherwise find
        // the old one.
        EXPECT_EQ(findShown("SourceWindow"), nullptr);
        // The block now belongs to the caller, who releases it with GlobalFree.
        return dib;
    }

    TW_IDENTITY source{};

private:
    testsupport::TempDir m_user;
    void* m_library = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_app{};
    void* m_parent = nullptr;
};

// Each caller (a dialog's scanner and the one of a scan) has a session of
// its own; the manager stays open until the last one closes.
TEST_F(SaneManager, EverySessionOpensAndClosesTheManagerForItself)
{
    // The second session, after the one from SetUp. Closing it leaves one, which is enough to open
    // and close a source; the next close ends the last session and a further one is out of
    // sequence.
    ASSERT_EQ(manager(MSG_OPENDSM), TWRC_SUCCESS);
    EXPECT_EQ(manager(MSG_CLOSEDSM), TWRC_SUCCESS);
    openDefault();
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(manager(MSG_CLOSEDSM), TWRC_SUCCESS);
    EXPECT_EQ(manager(MSG_CLOSEDSM), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_SEQERROR);
    // Gives TearDown a session to close.
    ASSERT_EQ(manager(MSG_OPENDSM), TWRC_SUCCESS);
}

TEST_F(SaneManager, TheSelectedSourceIsTheDefaultFromThenOn)
{
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductName, "test:0");

    // The selection window lists both test devices; pick the second.
    bool shown = false;
    // Run by the timer while the selection call waits. Ticks before the list appears do nothing,
    // and `shown` keeps later ticks from answering twice.
    std::function<void()> choose = [&] {
        GtkWidget* list = findShown("SourceList");
        if (!list || shown) {
            return;
        }
        shown = true;
        EXPECT_NE(gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 1), nullptr);
        EXPECT_EQ(gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 2), nullptr);
        gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 1));
        screenshot(list, "twain_select_source.png");
        gtk_dialog_response(GTK_DIALOG(gtk_widget_get_toplevel(list)), GTK_RESPONSE_OK);
    };
    // Must be started before MSG_USERSELECT, which returns only once the window is answered. The
    // timer holds the address of the local `choose`, so it is removed as soon as the call returns.
    const guint timer = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_CONTINUE;
        },
        &choose);
    const TW_UINT16 selected = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source);
    g_source_remove(timer);
    ASSERT_EQ(selected, TWRC_SUCCESS);
    EXPECT_TRUE(shown);
    EXPECT_STREQ(source.ProductName, "test:1");
    TW_IDENTITY again{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &again), TWRC_SUCCESS);
    EXPECT_STREQ(again.ProductName, "test:1");
    EXPECT_EQ(again.Id, source.Id);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(testsupport::readFile(std::string(config) + "/velmora/twain_source"), "test:1\n");
}

TEST_F(SaneManager, TheTransferCountIsOneImage)
{
    openDefault();
    // Only exactly one image is accepted as asked. 0xffff is -1 in a TWTY_INT16, TWAIN's "as many
    // as there are"; like 3, it gets TWRC_CHECKSTATUS.
    for (TW_UINT16 value : {TW_UINT16(1), TW_UINT16(0xffff), TW_UINT16(3)}) {
        void* block = winapi::GlobalAlloc(winapi::GHND, sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(winapi::GlobalLock(block));
        one->ItemType = TWTY_INT16;
        one->Item = value;
        winapi::GlobalUnlock(block);
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, block};
        EXPECT_EQ(call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap),
                  value == 1 ? TWRC_SUCCESS : TWRC_CHECKSTATUS)
            << value;
        winapi::GlobalFree(block);
    }
    // The source picks the container type and allocates the block; the program frees it.
    TW_CAPABILITY get{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &get), TWRC_SUCCESS);
    EXPECT_EQ(get.ConType, TWON_ONEVALUE);
    ASSERT_EQ(winapi::GlobalSize(get.hContainer), sizeof(TW_ONEVALUE));
    // Copied to a local because EXPECT_EQ takes references, which cannot bind to a packed field.
    // The count is still 1 after the request for 3.
    const TW_UINT32 item = static_cast<TW_ONEVALUE*>(winapi::GlobalLock(get.hContainer))->Item; // packed
    EXPECT_EQ(item, 1u);
    winapi::GlobalUnlock(get.hContainer);
    winapi::GlobalFree(get.hContainer);
    TW_CAPABILITY other{0x1118, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &other), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADCAP);
}

TEST_F(SaneManager, ScansArriveAsPackedDibsInTheProgramsBlocks)
{
    openDefault();
    struct Case {
        const char* mode;
        int bits;
        int colours;
        int pixelType;
    };
    bool first = true;
    for (const Case& c :
         {Case{"colour", 24, 0, TWPT_RGB}, Case{"grey", 8, 256, TWPT_GRAY}, Case{"lineart", 1, 2, TWPT_BW}}) {
        TW_IMAGEINFO info{};
        void* dib = scan(c.mode, 50, info, first ? "twain_source_window.png" : nullptr);
        first = false;
        ASSERT_NE(dib, nullptr) << c.mode;
        EXPECT_EQ(info.ImageWidth, 157) << c.mode;
        EXPECT_EQ(info.ImageLength, 196) << c.mode;
        EXPECT_EQ(info.BitsPerPixel, c.bits) << c.mode;
        EXPECT_EQ(info.PixelType, c.pixelType) << c.mode;
        EXPECT_EQ(info.XResolution.Whole, 50);
        // Rows are padded to 32 bits: 157 pixels take 472 bytes at 24 bits, 160 at 8 bits and 20
        // at 1 bit.
        const std::size_t rowSize = (c.bits * 157 + 31) / 32 * 4;
        // Header, palette of 4-byte entries, then 196 rows. Line art gives 40 + 8 + 3920 = 3968
        // bytes.
        ASSERT_EQ(winapi::GlobalSize(dib), 40 + c.colours * 4 + rowSize * 196) << c.mode;
        const auto* bytes = static_cast<const unsigned char*>(winapi::GlobalLock(dib));
        BitmapInfoHeader header;
        std::memcpy(&header, bytes, sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 157);
        EXPECT_EQ(header.biHeight, 196);
        EXPECT_EQ(header.biBitCount, c.bits);
        EXPECT_EQ(header.biCompression, BI_RGB);
        EXPECT_EQ(header.biClrUsed, static_cast<std::uint32_t>(c.colours));
        // "Solid black": every pixel black, line art through palette index 0.
        const unsigned char* pixels = bytes + 40 + c.colours * 4;
        // One byte is a blue sample in colour, a palette index in grey and eight pixels in line
        // art.
        EXPECT_EQ(pixels[0], 0) << c.mode;
        if (c.colours == 2) {
            EXPECT_EQ(bytes[40 + 4], 255); // entry 1 is white
        }
        winapi::GlobalUnlock(dib);
        EXPECT_EQ(winapi::GlobalFree(dib), nullptr);
    }
}

TEST_F(SaneManager, CancelAsksToCloseTheSource)
{
    openDefault();
    TW_USERINTERFACE ui{1, 1, nullptr};
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    pump(5);
    TW_EVENT event{nullptr, MSG_NULL};
    // Before a button is pressed the source has no message to give.
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    GtkWidget* window = findShown("SourceWindow");
    ASSERT_NE(window, nullptr);
    gtk_button_clicked(GTK_BUTTON(findNamed(window, "CancelButton")));
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    // Cancel only sends a request; the program itself still disables and closes the source, as
    // below.
    EXPECT_EQ(event.TWMessage, MSG_CLOSEDSREQ);
    // Nothing to transfer.
    TW_IMAGEINFO info{};
    EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_SEQERROR);
    TW_USERINTERFACE off{};
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_FAILURE);
}

TEST(SaneFrames, SamplesBecomeDibRows)
{
    std::vector<unsigned char> dib;
    // 16-bit RGB, 2 x 1: high bytes kept, in B, G, R order.
    SANE_Parameters rgb{SANE_FRAME_RGB, SANE_TRUE, 12, 2, 1, 16};
    // Two pixels of three 2-byte samples make 12 bytes.
    std::vector<unsigned char> bytes(12, 0);
    const std::uint16_t red = 0xab00;
    std::memcpy(bytes.data(), &red, 2);
    ASSERT_TRUE(twainsane::framesToDib(rgb, bytes, 1, dib));
    // The 6 bytes of B, G, R samples are padded to a row of 8.
    ASSERT_EQ(dib.size(), 40u + 8);
    EXPECT_EQ(dib[40 + 2], 0xab);
    EXPECT_EQ(dib[40 + 0], 0);
    // 1-bit grey, 10 x 2: SANE's 1 is black, index 0; the top row is stored last.
    SANE_Parameters bits{SANE_FRAME_GRAY, SANE_TRUE, 2, 10, 2, 1};
    ASSERT_TRUE(twainsane::framesToDib(bits, {0xff, 0xc0, 0x00, 0x00}, 2, dib));
    // Two palette entries put the pixels at offset 48. Ten 1-bit pixels need 2 bytes, padded to 4,
    // so the bottom row starts at 48 and the top row at 52.
    ASSERT_EQ(dib.size(), 40u + 8 + 2 * 4);
    EXPECT_EQ(dib[48 + 4], 0x00); // top row, all black
    EXPECT_EQ(dib[48 + 5], 0x00);
    EXPECT_EQ(dib[48 + 0], 0xff); // bottom row, white
    // Inverting 0x00 gives 0xff, but only two of this byte's bits are pixels, so 0xc0 remains.
    EXPECT_EQ(dib[48 + 1], 0xc0); // padding bits stay clear
    // Too few bytes, or frames it cannot show.
    EXPECT_FALSE(twainsane::framesToDib(bits, {0xff}, 2, dib));
    SANE_Parameters red3{SANE_FRAME_RED, SANE_TRUE, 2, 2, 1, 8};
    // Two bytes are enough for 2 x 1 at 8 bits, so it is the single-colour frame that is refused.
    EXPECT_FALSE(twainsane::framesToDib(red3, {0, 0}, 1, dib));
}

} // namespace
