/*
 * Drives a SANE device and turns what it reads into a packed bitmap. An opened device remembers a
 * mode and a resolution, which are applied to its options only when a scan starts. The scan
 * gathers raw bytes up to a limit, ends the SANE operation and passes the bytes on for conversion.
 * Cancelling sets an atomic flag and also interrupts SANE, so the reading loop stops even while it
 * waits for data. SANE must be initialised by the caller before any of this is used.
 */
#include "SaneScan.h"

#include "twain/Twain.h"

#include <sane/saneopts.h>

#include <cstring>

namespace twainsane {

namespace {

void putU32(unsigned char* p, std::uint32_t v)
{
    // Copied bytewise, so `p` needs no alignment; the value lands in host byte order.
    std::memcpy(p, &v, 4);
}

} // namespace

// Copies the names out, because the list belongs to SANE and lasts only until the next
// sane_get_devices or sane_exit. A failed query gives an empty list.
std::vector<Device> listDevices()
{
    std::vector<Device> out;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) {
        return out;
    }
    // SANE ends the array with a null pointer instead of giving a count.
    for (const SANE_Device** d = devices; *d; ++d) {
        Device device;
        device.name = (*d)->name ? (*d)->name : "";
        device.label = std::string((*d)->vendor ? (*d)->vendor : "") + " " + ((*d)->model ? (*d)->model : "");
        // The name is what open() needs, so a device without one is left out.
        if (!device.name.empty()) {
            out.push_back(device);
        }
    }
    return out;
}

// Closes the previous device first, so after a failure no device is open, not even the old one.
bool OpenDevice::open(const std::string& name)
{
    close();
    SANE_Handle handle = nullptr;
    if (sane_open(name.c_str(), &handle) != SANE_STATUS_GOOD) {
        return false;
    }
    m_handle = handle;
    return true;
}

void OpenDevice::close()
{
    if (m_handle) {
        sane_close(m_handle);
        // Cleared so that a second close() does nothing and isOpen() turns false.
        m_handle = nullptr;
    }
}

// Finds an option that can be set at this moment, or -1. Looked up anew for each setting, because
// changing one option may activate or renumber others.
int OpenDevice::findOption(const char* name) const
{
    // Option 0 holds the number of options, so the search starts at 1; a null descriptor marks the
    // end.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        if (!d) {
            return -1;
        }
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_SETTABLE(d->cap) &&
            SANE_OPTION_IS_ACTIVE(d->cap)) {
            return i;
        }
    }
}

bool OpenDevice::setString(const char* name, const char* value)
{
    const int option = findOption(name);
    if (option < 0) {
        return false;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, option);
    if (d->type != SANE_TYPE_STRING) {
        return false;
    }
    // With a list of allowed strings the value must match an entry exactly, case included;
    // otherwise the device is not asked.
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        bool listed = false;
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) {
            listed = listed || std::strcmp(*s, value) == 0;
        }
        if (!listed) {
            return false;
        }
    }
    // The backend may write the value it settled on back into the buffer, so it is at least as
    // large as the option's declared size. The zero fill supplies the terminator.
    std::vector<char> buffer(std::max<std::size_t>(d->size, std::strlen(value) + 1), 0);
    std::memcpy(buffer.data(), value, std::strlen(value));
    return sane_control_option(m_handle, option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

// Sets an integer or a fixed-point option, since backends differ in which type they use for a
// resolution. For the latter 300 becomes 300 * 65536 = 19660800.
bool OpenDevice::setNumber(const char* name, int value)
{
    const int option = findOption(name);
    if (option < 0) {
        return false;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, option);
    SANE_Word word = 0;
    if (d->type == SANE_TYPE_INT) {
        word = value;
    } else if (d->type == SANE_TYPE_FIXED) {
        word = SANE_FIX(value);
    } else {
        return false;
    }
    return sane_control_option(m_handle, option, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

void OpenDevice::setMode(Mode mode)
{
    m_mode = mode;
}

void OpenDevice::setResolution(int dpi)
{
    m_dpi = dpi;
}

// Applies the remembered settings, reads one frame to its end and converts it. Exactly one of
// three outcomes is reported: `ok`, `cancelled`, or a text in `error`.
ScanResult OpenDevice::scan()
{
    ScanResult result;
    m_cancelled = false;
    if (!m_handle) {
        result.error = "no device";
        return result;
    }
    // The mode goes before the depth, as the depth option may exist only in some modes. Results
    // are ignored: a device lacking an option scans with what it has, and the parameters read
    // later tell what that is.
    switch (m_mode) {
    case Mode::Colour:
        setString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_COLOR);
        setNumber(SANE_NAME_BIT_DEPTH, 8);
        break;
    case Mode::Grey:
        setString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY);
        setNumber(SANE_NAME_BIT_DEPTH, 8);
        break;
    case Mode::LineArt:
        // A device without a line art mode may still give 1-bit data as grey of depth 1.
        if (!setString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART)) {
            setString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY);
            setNumber(SANE_NAME_BIT_DEPTH, 1);
        }
        break;
    }
    setNumber(SANE_NAME_SCAN_RESOLUTION, m_dpi);
    result.dpi = m_dpi;

    if (sane_start(m_handle) != SANE_STATUS_GOOD) {
        result.error = "the scan did not start";
        return result;
    }
    // Read after sane_start, when the values are exact rather than an estimate.
    SANE_Parameters parameters{};
    if (sane_get_parameters(m_handle, &parameters) != SANE_STATUS_GOOD || parameters.bytes_per_line <= 0 ||
        parameters.pixels_per_line <= 0) {
        sane_cancel(m_handle);
        result.error = "no parameters";
        return result;
    }
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> chunk(64 * 1024);
    SANE_Status status = SANE_STATUS_GOOD;
    while (!m_cancelled) {
        SANE_Int got = 0;
        status = sane_read(m_handle, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got);
        if (status != SANE_STATUS_GOOD) {
            break;
        }
        // Tested before the append, so the collected bytes never exceed the limit. The status set
        // here becomes the error text below.
        if (bytes.size() + got > kMaxScanBytes) {
            status = SANE_STATUS_NO_MEM;
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    // SANE needs this call to finish an operation even after a complete read; without it the next
    // start could be refused.
    sane_cancel(m_handle);
    // Tested before the status, because an interrupted read may end with some other code.
    if (m_cancelled || status == SANE_STATUS_CANCELLED) {
        result.cancelled = true;
        return result;
    }
    if (status != SANE_STATUS_EOF) {
        result.error = sane_strstatus(status);
        return result;
    }
    // Counted from the bytes received, since a device may not know its height in advance. A
    // partial last line is dropped: 1050 bytes at 100 per line make 10 lines.
    const int lines = static_cast<int>(bytes.size() / parameters.bytes_per_line);
    if (!framesToDib(parameters, bytes, lines, result.dib)) {
        result.error = "unsupported frame";
        return result;
    }
    result.ok = true;
    result.width = parameters.pixels_per_line;
    result.height = lines;
    const bool colour = parameters.format == SANE_FRAME_RGB;
    // Follows the frame the device delivered, not the requested mode. Grey of 16 bits is reported
    // as 8, as the conversion reduces it.
    result.bitsPerPixel = colour ? 24 : (parameters.depth == 1 ? 1 : 8);
    result.pixelType = colour ? twain::TWPT_RGB : (parameters.depth == 1 ? twain::TWPT_BW : twain::TWPT_GRAY);
    return result;
}

void OpenDevice::cancel()
{
    // Set before SANE is interrupted, so that the reading thread finds it when its read returns.
    m_cancelled = true;
    if (m_handle) {
        sane_cancel(m_handle);
    }
}

// Checks format, depth and sizes first, so `dib` is unchanged when it returns false. Builds
// header, colour table and pixels in one block.
bool framesToDib(const SANE_Parameters& p, const std::vector<unsigned char>& bytes, int lines,
                 std::vector<unsigned char>& dib)
{
    const bool colour = p.format == SANE_FRAME_RGB;
    if ((!colour && p.format != SANE_FRAME_GRAY) || (p.depth != 1 && p.depth != 8 && p.depth != 16) ||
        (colour && p.depth == 1) || lines <= 0 || p.pixels_per_line <= 0) {
        return false;
    }
    const long long width = p.pixels_per_line;
    const long long inRow = p.bytes_per_line;
    if (static_cast<long long>(bytes.size()) < inRow * lines) {
        return false;
    }
    const int bits = colour ? 24 : (p.depth == 1 ? 1 : 8);
    const int colours = bits == 1 ? 2 : (bits == 8 ? 256 : 0);
    // Rounds a row up to whole 32-bit words. Ten pixels of 24 bits are 240 bits: 271 / 32 = 8
    // words, or 32 bytes.
    const long long outRow = (bits * width + 31) / 32 * 4;
    const int samples = colour ? 3 : 1;
    // A row must hold its pixels, though it may be longer. Ten RGB pixels of 16 bits need 10 * 3 *
    // 2 = 60 bytes.
    if (inRow < (p.depth == 1 ? (width + 7) / 8 : width * samples * (p.depth / 8))) {
        return false;
    }
    // Grey, 10 wide and 3 high, takes 40 + 1024 + 36 = 1100 bytes. The zero fill also sets the row
    // padding.
    dib.assign(40 + colours * 4 + outRow * lines, 0);
    twain::BitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = static_cast<std::int32_t>(width);
    header.biHeight = lines;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biCompression = twain::BI_RGB;
    header.biSizeImage = static_cast<std::uint32_t>(outRow * lines);
    header.biXPelsPerMeter = header.biYPelsPerMeter = 0;
    header.biClrUsed = static_cast<std::uint32_t>(colours);
    std::memcpy(dib.data(), &header, sizeof header);
    unsigned char* table = dib.data() + 40;
    for (int i = 0; i < colours; ++i) {
        const std::uint32_t v = bits == 1 ? (i ? 255u : 0u) : static_cast<std::uint32_t>(i);
        // Repeats one level in blue, green and red, with the fourth byte 0: 128 gives 0x808080.
        putU32(table + i * 4, v | v << 8 | v << 16);
    }
    unsigned char* pixels = table + colours * 4;
    for (long long y = 0; y < lines; ++y) {
        const unsigned char* in = bytes.data() + y * inRow;
        unsigned char* out = pixels + (lines - 1 - y) * outRow; // bottom-up
        if (p.depth == 1) {
            // SANE's 1 is black; palette entry 0 is black.
            for (long long i = 0; i < (width + 7) / 8; ++i) {
                out[i] = static_cast<unsigned char>(~in[i]);
            }
            if (width % 8) {
                // Inverting also turned the unused bits after the last pixel to 1; this clears
                // them. At width 10 the mask for the second byte is 0xC0, which keeps two pixels.
                out[(width + 7) / 8 - 1] &= static_cast<unsigned char>(0xff << (8 - width % 8));
            }
            continue;
        }
        for (long long x = 0; x < width; ++x) {
            for (int s = 0; s < samples; ++s) {
                unsigned char v;
                if (p.depth == 16) {
                    std::uint16_t sample;
                    std::memcpy(&sample, in + (x * samples + s) * 2, 2);
                    // SANE delivers 16-bit samples in host byte order, so the shift keeps the high
                    // byte: 0x12FF becomes 0x12.
                    v = static_cast<unsigned char>(sample >> 8);
                } else {
                    v = in[x * samples + s];
                }
                // DIB colour order is B, G, R.
                out[x * samples + (colour ? 2 - s : s)] = v;
            }
        }
    }
    return true;
}

} // namespace twainsane
