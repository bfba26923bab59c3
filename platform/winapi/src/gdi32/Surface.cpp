// Surfaces of 32-bit pixels.

#include "gdi32/Surface.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace winapi::detail {

// Provides the memory behind 32-bit pixel surfaces and collects the area drawn on them. The size
// check feeds the allocating constructor, while the other constructor wraps pixels kept alive by a
// shared owner. Damage accumulates under its own mutex until takeDamage hands it over.
std::size_t surfaceBytes(long long width, long long height)
{
    if (width < 0 || height < 0)
        return 0;
    const unsigned long long bytes =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4;
    if (bytes > (1ull << 31))
        return 0;
    return static_cast<std::size_t>(bytes);
}

Surface::Surface(int width, int height)
    : m_width(width), m_height(height), m_stride(std::ptrdiff_t{width} * 4)
{
    const std::size_t bytes = surfaceBytes(width, height);
    // Zero bytes is legitimate for an empty surface, so only positive dimensions make it a
    // failure.
    if (bytes == 0 && width > 0 && height > 0)
        throw std::bad_alloc();
    // An empty surface still gets four bytes, so m_top is never null here.
    void* memory = std::calloc(bytes ? bytes : 4, 1);
    if (!memory)
        throw std::bad_alloc();
    m_keep = std::shared_ptr<void>(memory, std::free);
    m_top = static_cast<BYTE*>(memory);
}

Surface::Surface(int width, int height, BYTE* top, std::ptrdiff_t stride, std::shared_ptr<void> keep)
    : m_width(width), m_height(height), m_stride(stride), m_top(top), m_keep(std::move(keep))
{
}

void Surface::trackDamage()
{
    std::lock_guard lock(m_damageMutex);
    m_tracksDamage = true;
}

void Surface::addDamage(const RECT& rect)
{
    std::lock_guard lock(m_damageMutex);
    // Clipping to the bounds keeps off-surface drawing out of the damage.
    m_damage.unite(rectIntersection(rect, bounds()));
}

Rgn Surface::takeDamage()
{
    std::lock_guard lock(m_damageMutex);
    // Moving out and emptying under one lock means no concurrent addition is lost between them.
    Rgn damage = std::move(m_damage);
    m_damage.clear();
    return damage;
}

} // namespace winapi::detail
