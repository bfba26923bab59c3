#pragma once
// Internal: a surface of 32-bit pixels (bytes blue, green, red, alpha), rows
// from the top. It owns zeroed memory of its own, or is a view of memory that
// another object keeps alive (a DIB section's bits, which may run bottom-up:
// a negative stride). A monochrome surface holds only 0 and 0xFFFFFF (1 bits
// are white). Top-level windows' surfaces track damage for the display.

#include "gdi32/Region.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace winapi::detail {

class Surface {
public:
    // Zeroed pixels; throws std::bad_alloc when they cannot be had.
    Surface(int width, int height);
    Surface(int width, int height, BYTE* top, std::ptrdiff_t stride, std::shared_ptr<void> keep);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::ptrdiff_t stride() const { return m_stride; }
    RECT bounds() const { return RECT{0, 0, m_width, m_height}; }
    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(m_top + m_stride * y); }
    BYTE* top() const { return m_top; }
    // The lowest address of the pixels (the top row unless bottom-up).
    BYTE* memory() const { return m_stride < 0 ? m_top + m_stride * (m_height - 1) : m_top; }

    bool monochrome = false;

    // Damage: off until trackDamage; then every drawing adds what it touched.
    void trackDamage();
    void addDamage(const RECT& rect);
    bool tracksDamage() const { return m_tracksDamage; }
    Rgn takeDamage();

private:
    int m_width;
    int m_height;
    std::ptrdiff_t m_stride;
    BYTE* m_top;
    std::shared_ptr<void> m_keep;
    bool m_tracksDamage = false;
    std::mutex m_damageMutex;
    Rgn m_damage;
};

// Bytes of 32-bit pixels for a size, or 0 when they exceed 2^31.
std::size_t surfaceBytes(long long width, long long height);

} // namespace winapi::detail
