#pragma once

// Scanning through SANE for the source manager stand-in, without windows:
// the device list, one open device with its mode and resolution, and one
// scan read into a packed DIB (40-byte header, colour table for grey and
// line art, bottom-up rows padded to 4 bytes). A scan runs on a worker
// thread; cancel may come from any thread.

#include <sane/sane.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace twainsane {

enum class Mode { Colour, Grey, LineArt };

struct Device {
    std::string name;  // "test:0"
    std::string label; // vendor and model
};

// What sane_get_devices lists (local devices only).
std::vector<Device> listDevices();

// A scan larger than this is refused (bounded memory).
constexpr std::size_t kMaxScanBytes = 256u * 1024 * 1024;

struct ScanResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int pixelType = 0; // TWPT_BW, TWPT_GRAY or TWPT_RGB
    int dpi = 0;
    std::vector<unsigned char> dib;
};

class OpenDevice {
public:
    // False when the device cannot be opened.
    bool open(const std::string& name);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Sets the options that exist; what a device lacks keeps its value.
    void setMode(Mode mode);
    void setResolution(int dpi);

    // The scan into a DIB; blocks until done, cancelled or failed.
    ScanResult scan();
    // Ends a running scan early (any thread).
    void cancel();

private:
    int findOption(const char* name) const;
    bool setString(const char* name, const char* value);
    bool setNumber(const char* name, int value);

    SANE_Handle m_handle = nullptr;
    Mode m_mode = Mode::Colour;
    int m_dpi = 100;
    std::atomic<bool> m_cancelled{false};
};

// A DIB from SANE's frame bytes (exposed for tests): GRAY depth 1, 8 or 16
// and RGB depth 8 or 16; false for other frames or too few bytes.
bool framesToDib(const SANE_Parameters& parameters, const std::vector<unsigned char>& bytes, int lines,
                 std::vector<unsigned char>& dib);

} // namespace twainsane
