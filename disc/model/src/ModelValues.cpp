/*
 * Translates between the model's numbers and the words stored for them, and gives the proportions
 * of a screen type. Each word list is an array in which the position is the number, so both
 * directions share one table. Screen types, page usages and scale modes read an unknown word as 0,
 * while action and change-page types throw.
 */
#include "tovrin/data/ModelValues.h"

#include "orvo/Exceptions.h"

#include <array>
#include <cstddef>

namespace tovrin::data {

namespace {

[[noreturn]] void raise(const char16_t* text)
{
    throw orvo::CException(orvo::String(text), orvo::String(orvo::null));
}

template <std::size_t N> bool inTable(const std::array<const char*, N>&, std::int32_t value)
{
    // Refusing negatives here matters because callers then cast the value to size_t for indexing.
    return value >= 0 && value < static_cast<std::int32_t>(N);
}

// The index of the text in the table, or -1.
template <std::size_t N>
std::int32_t find(const std::array<const char*, N>& texts, const wxString& text, bool exact)
{
    for (std::size_t i = 0; i < N; ++i) {
        // With exact false, case is ignored.
        if (text.IsSameAs(texts[i], exact)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Reordering or inserting words in these tables changes the meaning of the numbers: "submenu" is 2
// because it stands third.
constexpr std::array<const char*, 2> kScreenTypes{"16:9", "4:3"};
constexpr std::array<const char*, 4> kPageUsages{"none", "mainmenu", "submenu", "chapter"};
constexpr std::array<const char*, 3> kScaleModes{"scale-width", "scale-height", "scale-fitting"};
constexpr std::array<const char*, 4> kActionTypes{"undefined", "change-page", "play", "play-all"};
constexpr std::array<const char*, 3> kChangePageTypes{"goto-mainpage", "go-back", "goto-page"};

template <std::size_t N> wxString textOrUnknown(const std::array<const char*, N>& texts, std::int32_t value)
{
    // A number outside the table does not survive a round trip: page usage 7 is written as
    // "unknown" and read back as 0, "none".
    return inTable(texts, value) ? wxString(texts[static_cast<std::size_t>(value)]) : wxString("unknown");
}

template <std::size_t N>
std::int32_t valueOrZero(const std::array<const char*, N>& texts, const wxString& text)
{
    // Case counts here, so "MainMenu" is not found and gives 0.
    const std::int32_t value = find(texts, text, true);
    return value < 0 ? 0 : value;
}

} // namespace

wxString screenTypeToText(std::int32_t type)
{
    if (!inTable(kScreenTypes, type)) {
        raise(u"Unkown Screen Type");
    }
    return kScreenTypes[static_cast<std::size_t>(type)];
}

std::int32_t screenTypeFromText(const wxString& text)
{
    return valueOrZero(kScreenTypes, text);
}

wxString pageUsageToText(std::int32_t usage)
{
    return textOrUnknown(kPageUsages, usage);
}

std::int32_t pageUsageFromText(const wxString& text)
{
    return valueOrZero(kPageUsages, text);
}

wxString scaleModeToText(std::int32_t mode)
{
    return textOrUnknown(kScaleModes, mode);
}

std::int32_t scaleModeFromText(const wxString& text)
{
    return valueOrZero(kScaleModes, text);
}

wxString actionTypeToText(std::int32_t type)
{
    if (!inTable(kActionTypes, type)) {
        raise(u"Unknown Action type");
    }
    return kActionTypes[static_cast<std::size_t>(type)];
}

std::int32_t actionTypeFromText(const wxString& text)
{
    // Case is ignored: "Play-All" gives 3.
    const std::int32_t type = find(kActionTypes, text, false);
    if (type < 0) {
        raise(u"Unknown Action type");
    }
    return type;
}

wxString changePageTypeToText(std::int32_t type)
{
    if (!inTable(kChangePageTypes, type)) {
        raise(u"Unknown Change page type");
    }
    return kChangePageTypes[static_cast<std::size_t>(type)];
}

std::int32_t changePageTypeFromText(const wxString& text)
{
    const std::int32_t type = find(kChangePageTypes, text, false);
    if (type < 0) {
        raise(u"Unknown Change page type");
    }
    return type;
}

// Height divided by width: 9/16 is 0.5625 and 3/4 is 0.75. Any other type counts as square.
double getAspectFactor(std::int32_t screenType)
{
    switch (screenType) {
    case kScreen169:
        return 0.5625;
    case kScreen43:
        return 0.75;
    default:
        return 1.0;
    }
}

graphics::CDoubleRect pageRect(std::int32_t screenType, double width)
{
    // The height is not rounded, unlike the extractor's: a 16:9 page 100 wide is 56.25 high.
    return graphics::CDoubleRect(0, 0, width, width * getAspectFactor(screenType));
}

} // namespace tovrin::data
