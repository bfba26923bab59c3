/*
 * Acquires images from a TWAIN source through the library's single DSM_Entry function and turns
 * the DIBs it delivers into wx bitmaps. The session has levels that must be entered in order: load
 * the library, open the manager, open the source, enable it; the close methods undo them in
 * reverse. While a source is enabled, acquire() turns the event loop and offers it events, and its
 * replies start the transfer or end the session. A received image is checked, converted, kept in
 * m_lastImage and passed to the listener. The flags for each level and m_done are shared by these
 * steps.
 */
#include "graphics/components/Twain_MSW.h"

#include "LoopTurns.h"

#include "graphics/components/DialogRunner.h"
#include "orvo/Signal.h"
#include "wxutil/StringLocalizer.h"

#include "winapi/kernel32.h"

#include <wx/rawbmp.h>

#include <cstring>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace graphics::components {

using namespace twain;

namespace {

// Copied rather than read through a cast pointer, since a colour table need not lie on a 4-byte
// boundary.
std::uint32_t readU32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Where the parts of a checked DIB lie.
struct DibLayout {
    int width = 0;
    int height = 0;
    int bits = 0;
    // Set for a negative biHeight: the first stored row is then the top one.
    bool topDown = false;
    // Entries in the table. It can be nonzero at 24 or 32 bits too, where the table only moves the
    // pixels further back.
    long long colours = 0;
    long long rowSize = 0;
    // Both pointers point into the caller's data, so a layout is usable only while that memory
    // stays locked.
    const unsigned char* table = nullptr;
    const unsigned char* pixels = nullptr;
};

// Accepts uncompressed DIBs whose header, table and rows all fit in `size`. writeRgbRows() relies
// on this and checks nothing further except palette indices.
std::optional<DibLayout> checkDib(const void* data, std::size_t size)
{
    if (!data || size < sizeof(BitmapInfoHeader)) {
        return std::nullopt;
    }
    BitmapInfoHeader header;
    std::memcpy(&header, data, sizeof header);
    const int bits = header.biBitCount;
    // INT32_MIN is refused because its positive height, 2147483648, would not fit the int in
    // DibLayout. Requiring BI_RGB fixes the channel order, so no colour masks have to be read.
    if (header.biSize < sizeof header || header.biSize > size || header.biCompression != BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == INT32_MIN) {
        return std::nullopt;
    }
    DibLayout dib;
    const long long width = header.biWidth;
    dib.topDown = header.biHeight < 0;
    const long long height = dib.topDown ? -static_cast<long long>(header.biHeight) : header.biHeight;
    const long long fullTable = bits <= 8 ? (1LL << bits) : 0;
    // Zero in biClrUsed stands for a full table, 256 entries at 8 bits. A shorter table is
    // accepted, a longer one is not.
    dib.colours = header.biClrUsed ? header.biClrUsed : fullTable;
    if (bits <= 8 && dib.colours > fullTable) {
        return std::nullopt;
    }
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes.
    dib.rowSize = (bits * width + 31) / 32 * 4;
    if (dib.rowSize * height > kMaxTransferBytes) {
        return std::nullopt;
    }
    // biSize is used rather than the struct's size, so longer header variants work. With a 40-byte
    // header and 256 colours the pixels start at 40 + 1024 = 1064.
    const long long tableOffset = header.biSize;
    const long long pixelOffset = tableOffset + dib.colours * 4;
    if (pixelOffset + dib.rowSize * height > static_cast<long long>(size)) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    dib.table = bytes + tableOffset;
    dib.pixels = bytes + pixelOffset;
    dib.width = static_cast<int>(width);
    dib.height = static_cast<int>(height);
    dib.bits = bits;
    return dib;
}

// `step` is 3 or 4 bytes per source pixel; with 4 the last byte of each pixel is skipped.
void bgrRow(const unsigned char* row, unsigned char* dst, long long width, int step)
{
    for (long long x = 0; x < width; ++x, row += step, dst += 3) {
        dst[0] = row[2];
        dst[1] = row[1];
        dst[2] = row[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels a step through one 16-byte shuffle; the load stays inside the
// row because a sixth pixel follows.
__attribute__((target("ssse3"))) void bgrRowSsse3(const unsigned char* row, unsigned char* dst,
                                                  long long width)
{
    // Swaps the first and third byte of each of five pixels. Byte 15 belongs to the sixth pixel
    // and lands unswapped, then the next step or the tail overwrites it.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    long long x = 0;
    // The sixth pixel also keeps the 16-byte store inside the output row. For a width of 12 the
    // steps run at x = 0 and 5, leaving 2 pixels for bgrRow().
    for (; x + 6 <= width; x += 5, row += 15, dst += 15) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(pixels, order));
    }
    bgrRow(row, dst, width - x, 3);
}
#endif

void bgr24Row(const unsigned char* row, unsigned char* dst, long long width)
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked once per process. The shuffle version is compiled for SSSE3 whatever the build
    // targets, so it must not run on a processor lacking it.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        bgrRowSsse3(row, dst, width);
        return;
    }
#endif
    bgrRow(row, dst, width, 3);
}

// The rows upright as RGB, `stride` bytes apart.
void writeRgbRows(const DibLayout& dib, unsigned char* out, long long stride)
{
    const int bits = dib.bits;
    const long long width = dib.width;
    for (long long y = 0; y < dib.height; ++y) {
        // Bottom-up data is flipped here: with 3 rows, output row 0 comes from stored row 2.
        const unsigned char* row = dib.pixels + (dib.topDown ? y : dib.height - 1 - y) * dib.rowSize;
        unsigned char* dst = out + y * stride;
        if (bits == 24) {
            bgr24Row(row, dst, width);
            continue;
        }
        if (bits == 32) {
            bgrRow(row, dst, width, 4);
            continue;
        }
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (long long x = 0; x < width; ++x, dst += 3) {
            // Packed pixels start at a byte's high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0; at 1 bit, x = 0 shifts by 7.
            const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
            const long long index = (row[x / perByte] >> shift) & mask;
            // A short table can leave indices without an entry, such as index 7 with 3 colours.
            // Those pixels become black instead of reading past the table.
            if (index < dib.colours) {
                const std::uint32_t quad = readU32(dib.table + index * 4);
                dst[0] = (quad >> 16) & 0xff;
                dst[1] = (quad >> 8) & 0xff;
                dst[2] = quad & 0xff;
            } else {
                dst[0] = dst[1] = dst[2] = 0;
            }
        }
    }
}

} // namespace

// `image` is reset first, so after a failure it is invalid rather than holding an earlier picture.
// Create() need not clear the pixels because each one is written.
bool dibToImage(const void* data, std::size_t size, wxImage& image)
{
    image = wxImage();
    const std::optional<DibLayout> dib = checkDib(data, size);
    if (!dib) {
        return false;
    }
    image.Create(dib->width, dib->height, false);
    writeRgbRows(*dib, image.GetData(), static_cast<long long>(dib->width) * 3);
    return true;
}

// Like dibToImage(), leaves `bitmap` invalid when the DIB is refused. If the native pixels are not
// 3 bytes wide or cannot be accessed, it goes through a wxImage instead.
bool dibToBitmap(const void* data, std::size_t size, wxBitmap& bitmap)
{
    bitmap = wxBitmap();
    const std::optional<DibLayout> dib = checkDib(data, size);
    if (!dib) {
        return false;
    }
    // Straight into the bitmap's own pixels, without an image between.
    static_assert(wxNativePixelFormat::RED == 0 && wxNativePixelFormat::BLUE == 2);
    if (wxNativePixelFormat::SizePixel == 3 && bitmap.Create(dib->width, dib->height, 24)) {
        wxNativePixelData pixels(bitmap);
        if (pixels) {
            // The bitmap's own row stride is used, as its rows may be padded beyond width * 3.
            writeRgbRows(*dib, pixels.GetPixels().m_ptr, pixels.GetRowStride());
            return true;
        }
    }
    wxImage image;
    dibToImage(data, size, image);
    bitmap = wxBitmap(image);
    return bitmap.IsOk();
}

// Without a parent nothing is loaded. A failed load is not reported here; callers find out through
// isAvailable().
CTwain_MSW::CTwain_MSW(wxWindow* parent, const wxString& managerPath)
    : m_parent(parent), m_managerPath(managerPath)
{
    if (parent) {
        openSourceManager();
    }
}

CTwain_MSW::~CTwain_MSW()
{
    m_lastImage.reset();
    if (m_library) {
        // Must come before FreeLibrary(), because closing the source and manager still calls into
        // the library.
        closeSourceManager();
        winapi::FreeLibrary(m_library);
    }
}

// Tells whether the library is loaded, not whether the manager opened or a source exists.
bool CTwain_MSW::isAvailable()
{
    return loaded();
}

void CTwain_MSW::initIdentity()
{
    m_appIdentity = TW_IDENTITY{};
    // The manager assigns the application's id when it is opened, so it starts at zero.
    m_appIdentity.Id = 0;
    m_appIdentity.Version.MajorNum = 3;
    m_appIdentity.Version.MinorNum = 5;
    m_appIdentity.Version.Language = TWLG_USA;
    m_appIdentity.Version.Country = TWCY_USA;
    std::strcpy(m_appIdentity.Version.Info, "3.5");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 8;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
}

// For calls where codes other than TWRC_SUCCESS are ordinary answers. With no library it reports
// TWRC_FAILURE, so callers need no separate check.
TW_UINT16 CTwain_MSW::callSourceManagerRaw(TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                                           TW_UINT16 msg, TW_MEMREF data)
{
    if (!loaded()) {
        m_returnCode = TWRC_FAILURE;
        return m_returnCode;
    }
    m_returnCode = m_entry(&m_appIdentity, destination, dg, dat, msg, data);
    return m_returnCode;
}

// Only TWRC_SUCCESS counts as true. After any other code the status is fetched into m_status,
// while m_returnCode still tells callers such as setTransferCount() what happened.
bool CTwain_MSW::callSourceManager(TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                   TW_MEMREF data)
{
    if (callSourceManagerRaw(destination, dg, dat, msg, data) == TWRC_SUCCESS) {
        return true;
    }
    if (loaded()) {
        // Straight through the entry: the call's own return code stays.
        m_status = TW_STATUS{};
        m_entry(&m_appIdentity, destination, DG_CONTROL, DAT_STATUS, MSG_GET, &m_status);
    }
    return false;
}

bool CTwain_MSW::openSourceManager()
{
    if (loaded()) {
        return true;
    }
    m_appIdentity = TW_IDENTITY{};
    wxWindow* parent = m_parent.get();
    if (!parent || parent->IsBeingDeleted()) {
        return false;
    }
    m_parentHandle = parent->GetHandle();
    if (m_managerPath.empty()) {
        return false;
    }
    m_library = winapi::LoadLibraryA(m_managerPath.utf8_str());
    if (m_library) {
        m_entry = reinterpret_cast<DSMENTRYPROC>(winapi::GetProcAddress(m_library, "DSM_Entry"));
        // A library without the entry point is released at once and its handle cleared, so the
        // destructor does not free it again.
        if (!m_entry) {
            winapi::FreeLibrary(m_library);
            m_library = nullptr;
        }
    }
    if (!loaded()) {
        return false;
    }
    initIdentity();
    // A refused open shows only in m_managerOpen; the method still returns true because the
    // library is loaded.
    m_managerOpen = callSourceManager(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_parentHandle);
    return true;
}

void CTwain_MSW::closeSourceManager()
{
    if (loaded() && m_managerOpen) {
        closeSource();
        callSourceManager(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_parentHandle);
        m_managerOpen = false;
    }
}

// A null `identity` keeps the source picked earlier by selectSource(). If none is known, the
// manager's default is looked up and remembered for later sessions.
bool CTwain_MSW::openSource(const TW_IDENTITY* identity)
{
    if (identity) {
        m_sourceIdentity = *identity;
    }
    if (loaded() && m_managerOpen) {
        if (!m_sourceKnown) {
            m_sourceKnown =
                callSourceManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_sourceIdentity);
        }
        // The manager fills in the source's id here, and later calls use m_sourceIdentity as their
        // destination.
        m_sourceOpen = callSourceManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_sourceIdentity);
    }
    return sourceReady();
}

void CTwain_MSW::closeSource()
{
    if (sourceReady()) {
        // TWAIN expects an enabled source to be disabled before it is closed.
        disableSource();
        callSourceManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_sourceIdentity);
        m_sourceOpen = false;
    }
}

// Chooses a source without opening it. The default is fetched first, so cancelling the dialog
// still gives true when there is a default.
bool CTwain_MSW::selectSource()
{
    m_sourceIdentity = TW_IDENTITY{};
    m_sourceKnown = false;
    if (!loaded()) {
        return false;
    }
    m_sourceKnown = callSourceManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_sourceIdentity);
    if (callSourceManager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &m_sourceIdentity)) {
        m_sourceKnown = true;
    }
    return m_sourceKnown;
}

bool CTwain_MSW::setCapability(TW_UINT16 capability, int value, bool isSigned)
{
    if (!sourceReady()) {
        return false;
    }
    winapi::HGLOBAL block = winapi::GlobalAlloc(winapi::GHND, sizeof(TW_ONEVALUE));
    if (!block) {
        return false;
    }
    auto* one = static_cast<TW_ONEVALUE*>(winapi::GlobalLock(block));
    one->ItemType = isSigned ? TWTY_INT16 : TWTY_UINT16;
    // The 16 bits sit in the low half of the item: -1 is sent as 65535, and ItemType tells the
    // source to read it as signed.
    one->Item = static_cast<TW_UINT16>(value);
    winapi::GlobalUnlock(block);
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, block};
    const bool ok = callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    // The container stays ours after MSG_SET and is freed whether or not the source accepted the
    // value.
    winapi::GlobalFree(block);
    return ok;
}

// Leaves `value` untouched on failure. The source allocates the container, but freeing it falls to
// the caller, also when its type is not the one wanted.
bool CTwain_MSW::getCapability(TW_UINT16 capability, TW_UINT32& value)
{
    if (!sourceReady()) {
        return false;
    }
    TW_CAPABILITY cap{capability, TWON_DONTCARE16, nullptr};
    if (!callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap)) {
        return false;
    }
    bool ok = false;
    if (cap.hContainer) {
        // Only a one-value container says what its item is.
        const auto* one = static_cast<const TW_ONEVALUE*>(winapi::GlobalLock(cap.hContainer));
        if (one && cap.ConType == TWON_ONEVALUE &&
            winapi::GlobalSize(cap.hContainer) >= sizeof(TW_ONEVALUE)) {
            value = one->Item;
            ok = true;
        }
        winapi::GlobalUnlock(cap.hContainer);
        winapi::GlobalFree(cap.hContainer);
    }
    return ok;
}

bool CTwain_MSW::setTransferCount(int count)
{
    if (setCapability(CAP_XFERCOUNT, count, true)) {
        m_transferCount = count;
        return true;
    }
    // TWRC_CHECKSTATUS means the source settled on a value of its own. It is read back and set
    // again: asking for 5 from a source that allows 1 ends with m_transferCount at 1.
    if (m_returnCode == TWRC_CHECKSTATUS) {
        TW_UINT32 settled = 0;
        if (getCapability(CAP_XFERCOUNT, settled) &&
            setCapability(CAP_XFERCOUNT, static_cast<int>(settled), false)) {
            m_transferCount = static_cast<TW_UINT16>(settled);
            return true;
        }
    }
    return false;
}

bool CTwain_MSW::enableSource(bool showUI)
{
    if (!sourceReady()) {
        return false;
    }
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUI), 1, m_parentHandle};
    m_sourceEnabled = callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    return m_sourceEnabled;
}

// If the source refuses, m_sourceEnabled stays set and events continue to be offered to it.
bool CTwain_MSW::disableSource()
{
    if (!m_sourceEnabled) {
        return false;
    }
    TW_USERINTERFACE ui{};
    if (callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui)) {
        m_sourceEnabled = false;
        return true;
    }
    return false;
}

// Affects only whether a close request closes the source; acquire() ends after such a request
// either way.
bool CTwain_MSW::mayCloseSource()
{
    return true;
}

// Picks the branch in transferPending(): 0 transfers the image, 1 skips it and goes on to the
// next, anything else discards all that are waiting.
int CTwain_MSW::getTransferAction(const TW_IMAGEINFO&)
{
    return 0;
}

// True means the session ran, not that an image arrived: an abort, a quit request or the user
// closing the source gives true as well.
bool CTwain_MSW::acquire(orvo::ISignal* abortSignal)
{
    if (!loaded()) {
        return false;
    }
    // A fresh session of the source: closing disables it, opening asks for
    // the default source while none is known.
    closeSource();
    if (!openSource(nullptr)) {
        return false;
    }
    // The count has to be agreed before enabling, since TWAIN negotiates capabilities while the
    // source is open but not yet enabled.
    if (!setTransferCount(1) || !enableSource(true)) {
        return false;
    }
    // No blocking wait for a thread message: one turn of the toolkit's loop
    // at a time, so timers, windows and a quit request go on.
    CLoopTurns loop;
    while (!m_done) {
        if (abortSignal && abortSignal->isSet()) {
            break;
        }
        if (!loop.turn(50)) {
            break; // the running loop was asked to end
        }
        // Checked again because handlers run during the turn may have finished or aborted the
        // session.
        if (m_done || (abortSignal && abortSignal->isSet())) {
            break;
        }
        winapi::MSG poll{};
        // An empty message still lets the source answer, so it can report a ready transfer or a
        // close request without a real window message.
        poll.message = winapi::WM_NULL;
        handleMessage(poll);
    }
    return true;
}

// True if the source took the event. The raw call is used because TWRC_NOTDSEVENT is a normal
// reply that needs no status query.
bool CTwain_MSW::handleMessage(const winapi::MSG& message)
{
    if (!m_sourceEnabled) {
        return false;
    }
    winapi::MSG copy = message;
    TW_EVENT event{&copy, MSG_NULL};
    if (callSourceManagerRaw(&m_sourceIdentity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) ==
        TWRC_NOTDSEVENT) {
        return false;
    }
    TranslateMessage(event);
    return true;
}

void CTwain_MSW::onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam)
{
    winapi::MSG msg{};
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    handleMessage(msg);
}

void CTwain_MSW::TranslateMessage(const TW_EVENT& event)
{
    switch (event.TWMessage) {
    case MSG_XFERREADY:
        winapi::OutputDebugStringA("CTwain_MSW::TranslateMessage:MSG_XFERREADY\n");
        // All waiting images are handled inside this call, before acquire() gets control back.
        transferPending();
        break;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        winapi::OutputDebugStringA(event.TWMessage == MSG_CLOSEDSREQ
                                       ? "CTwain_MSW::TranslateMessage:MSG_CLOSEDSREQ\n"
                                       : "CTwain_MSW::TranslateMessage:MSG_CLOSEDSOK\n");
        if (mayCloseSource()) {
            closeSource();
        }
        m_done = true;
        break;
    default: {
        const wxString line = wxString::Format("CTwain_MSW::TranslateMessage:%d\n", int(event.TWMessage));
        winapi::OutputDebugStringA(line.utf8_str());
        break;
    }
    }
}

void CTwain_MSW::transferPending()
{
    bool pending = true;
    // The enabled flag is tested each round, as a listener called during a transfer could have
    // closed the source.
    while (pending && m_sourceEnabled) {
        TW_IMAGEINFO info{};
        if (!callSourceManager(&m_sourceIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info)) {
            // Without image information nothing can be transferred, so all waiting images are
            // discarded.
            TW_PENDINGXFERS none{};
            callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &none);
            break;
        }
        switch (getTransferAction(info)) {
        case 0:
            pending = nativeTransfer(info);
            break;
        case 1: {
            TW_PENDINGXFERS xfers{};
            pending =
                callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &xfers) &&
                xfers.Count != 0;
            break;
        }
        default: {
            TW_PENDINGXFERS xfers{};
            callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &xfers);
            pending = false;
            break;
        }
        }
    }
}

// Returns whether another image is waiting. Success arrives as TWRC_XFERDONE, which
// callSourceManager() would count as a failure, hence the raw call.
bool CTwain_MSW::nativeTransfer(const TW_IMAGEINFO& imageInfo)
{
    winapi::HGLOBAL dib = nullptr;
    const TW_UINT16 code =
        callSourceManagerRaw(&m_sourceIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    switch (code) {
    case TWRC_XFERDONE:
        transferImage(dib, imageInfo);
        winapi::GlobalFree(dib);
        return endTransfer();
    case TWRC_CANCEL:
        if (dib) {
            winapi::GlobalFree(dib);
        }
        // A cancelled transfer must be ended like a finished one before the source can move on.
        return endTransfer();
    case TWRC_FAILURE: {
        TW_PENDINGXFERS xfers{};
        callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &xfers);
        return false;
    }
    default:
        return false;
    }
}

// Count is what remains after this image: of three pages, the first call sees 2 and returns true,
// the third sees 0 and returns false.
bool CTwain_MSW::endTransfer()
{
    TW_PENDINGXFERS xfers{};
    return callSourceManager(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &xfers) &&
           xfers.Count != 0;
}

void CTwain_MSW::transferImage(winapi::HGLOBAL dib, const TW_IMAGEINFO&)
{
    // Dropped before converting, so a failed transfer does not leave the previous image looking
    // like the new one.
    m_lastImage.reset();
    wxBitmap bitmap;
    const void* data = dib ? winapi::GlobalLock(dib) : nullptr;
    const bool ok = data && dibToBitmap(data, winapi::GlobalSize(dib), bitmap);
    if (data) {
        winapi::GlobalUnlock(dib);
    }
    if (!ok) {
        showMessage(
            nullptr,
            wxutil::localizeToWxString("talvoc.CTwain_MSW.CouldntReceiveImage",
                                       "Image could not be received from the scanner.\nPlease try a smaller "
                                       "resolution and try again."),
            wxutil::localizeToWxString("talvoc.CTwain_MSW.Error", "Error"), wxOK | wxCENTRE);
        // m_done stays unset, so acquire() keeps running and the user can scan again at a lower
        // resolution.
        return;
    }
    m_lastImage = std::make_unique<wxBitmap>(bitmap);
    if (m_listener) {
        // The listener gets a reference to the bitmap held here, which the next transfer replaces.
        m_listener->onImageAcquired(*m_lastImage);
    }
    m_done = true;
}

} // namespace graphics::components
