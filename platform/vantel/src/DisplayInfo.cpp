// Display information: square-pixel output sizes of the TV norms.
#include "LastError.h"
#include "Objects.h"

#include <new>

namespace vantel::plugin {
namespace {

// An immutable answer to one query. The frame rate is kept as a fraction so that 30000/1001 stays
// exact for callers that need it.
class DisplayInfo final : public RefCounted<DisplayInfo, VantelDisplayInfo> {
public:
    DisplayInfo(std::int32_t width, std::int32_t rateNumerator, std::int32_t rateDenominator, double aspect)
        : RefCounted(&table), m_width(width), m_rateNumerator(rateNumerator),
          m_rateDenominator(rateDenominator), m_aspect(aspect)
    {
    }

private:
    static const DisplayInfo& self(const VantelDisplayInfo* d) { return *static_cast<const DisplayInfo*>(d); }
    static std::int32_t width(const VantelDisplayInfo* d) { return self(d).m_width; }
    static double frameRate(const VantelDisplayInfo* d)
    {
        // The cast comes before the division, which would otherwise be done in whole numbers and
        // give 29 instead of about 29.97. The denominator is not checked here;
        // Vantel_queryDisplayInfo() passes only 1 or 1001.
        return static_cast<double>(self(d).m_rateNumerator) / self(d).m_rateDenominator;
    }
    static std::int32_t rateNumerator(const VantelDisplayInfo* d) { return self(d).m_rateNumerator; }
    static std::int32_t rateDenominator(const VantelDisplayInfo* d) { return self(d).m_rateDenominator; }
    static double aspect(const VantelDisplayInfo* d) { return self(d).m_aspect; }
    static constexpr VantelDisplayInfoFunctions table = {&addRef,        &release,         &width, &frameRate,
                                                         &rateNumerator, &rateDenominator, &aspect};

    std::int32_t m_width;
    std::int32_t m_rateNumerator;
    std::int32_t m_rateDenominator;
    double m_aspect;
};

constexpr const char* operation = "Vantel_queryDisplayInfo";

} // namespace
} // namespace vantel::plugin

// The arguments are checked in order and the first invalid one is reported, with its value in the
// message. A null result comes with the last error set.
extern "C" VANTEL_API VantelDisplayInfo* Vantel_queryDisplayInfo(int32_t discFormat, int32_t tvNorm,
                                                                 int32_t aspect)
{
    using namespace vantel::plugin;
    if (discFormat != VANTEL_DISC_DVD && discFormat != VANTEL_DISC_BLURAY) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "invalid disc format: " + std::to_string(discFormat),
                     operation);
        return nullptr;
    }
    if (tvNorm != VANTEL_NORM_PAL && tvNorm != VANTEL_NORM_NTSC) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "invalid TV norm: " + std::to_string(tvNorm), operation);
        return nullptr;
    }
    if (aspect != VANTEL_ASPECT_16_9 && aspect != VANTEL_ASPECT_4_3) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "invalid aspect: " + std::to_string(aspect), operation);
        return nullptr;
    }
    // Square pixels: DVD 576 (PAL) and 480 (NTSC) lines, Blu-ray 720 lines.
    const bool wide = aspect == VANTEL_ASPECT_16_9;
    // The nominal ratio is reported, not width over height: 854 / 480 is slightly more than 16:9.
    const double displayAspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
    const bool pal = tvNorm == VANTEL_NORM_PAL;
    // Width is lines times aspect: 576 * 16 / 9 = 1024, 576 * 4 / 3 = 768, 480 * 4 / 3 = 640 and
    // 720 * 16 / 9 = 1280. Wide NTSC comes to 853.33 and is given as the even number 854.
    std::int32_t width = 0;
    // Blu-ray is tested first because its width is the same for both norms; there the norm decides
    // only the frame rate.
    if (discFormat == VANTEL_DISC_BLURAY)
        width = wide ? 1280 : 960;
    else if (pal)
        width = wide ? 1024 : 768;
    else
        width = wide ? 854 : 640;
    try {
        // PAL runs at exactly 25 frames a second, on either disc format.
        if (pal)
            return new DisplayInfo(width, 25, 1, displayAspect);
        return new DisplayInfo(width, 30000, 1001, displayAspect);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", operation);
        return nullptr;
    }
}
