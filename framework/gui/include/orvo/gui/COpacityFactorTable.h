#pragma once

// 16.16 fixed-point factors for i / 255: (value * factor(i)) >> 16 scales an
// 8-bit value by the opacity i. Entry i is i * 65536 / 255 + 1, made at
// compile time, so it is ready before any code runs.

#include <array>
#include <cstdint>

namespace orvo::gui {

namespace detail {
constexpr std::array<std::uint32_t, 256> makeOpacityFactors()
{
    std::array<std::uint32_t, 256> factors{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        factors[i] = i * 65536u / 255u + 1u;
    }
    return factors;
}
} // namespace detail

class COpacityFactorTable {
public:
    static constexpr std::array<std::uint32_t, 256> factors = detail::makeOpacityFactors();

    static constexpr std::uint32_t get(std::uint32_t opacity) { return factors[opacity & 0xFF]; }
    // value * opacity / 255 for 8-bit value and opacity.
    static constexpr std::uint32_t scale(std::uint32_t value, std::uint32_t opacity)
    {
        return (value * factors[opacity & 0xFF]) >> 16;
    }
};

} // namespace orvo::gui
