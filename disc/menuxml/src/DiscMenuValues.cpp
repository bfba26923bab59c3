/*
 * Translates between the enum values of the disc menu and the words used for them in XML
 * attributes. Each enum has one constant table, and the paired functions below only pick the table
 * and cast the result. Both directions search that same table, so a word that can be written can
 * also be read. Values and words outside the table throw CDiscMenuError with the table's message.
 */
#include "yrk/discmenuxml/DiscMenuValues.h"

#include "yrk/discmenuxml/DiscMenuError.h"

#include <array>
#include <cstddef>

namespace yrk::discmenuxml {

namespace {

// The texts of the values first .. first + N - 1 and the messages of the
// two directions.
template <std::size_t N> struct TTable {
    // The text at position i belongs to the value first + i, so the order must follow the enum and
    // new words go at the end.
    std::array<const char*, N> texts;
    std::int32_t first;
    const char* toTextError;
    const char* fromTextError;

    orvo::String toText(std::int32_t value) const
    {
        // Subtracted in 64 bits so that an extreme value cannot overflow. In the display format
        // table, which starts at 1, value 2 gives 1 and "ntsc", while 0 gives -1 and throws.
        const std::int64_t at = std::int64_t(value) - first;
        if (at < 0 || at >= std::int64_t(N)) {
            throw CDiscMenuError(toTextError);
        }
        return texts[static_cast<std::size_t>(at)];
    }

    std::int32_t fromText(const orvo::String& text) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            const orvo::String candidate(texts[i]);
            // The lengths must agree as well, so "movies" is not taken for "movie".
            if (text->getLength() == candidate->getLength() && text->equalsAt(texts[i], 0)) {
                return first + static_cast<std::int32_t>(i);
            }
        }
        throw CDiscMenuError(fromTextError);
    }
};

constexpr TTable<2> kStates{{"normal", "hover"}, 0, "unknown state name", "unknown state name"};
constexpr TTable<5> kActionTypes{
    {"play", "select", "back", "page", "playall"}, 0, "unknown action type", "unknown action type"};
constexpr TTable<4> kInfileTypes{
    {"movie", "background", "dependent", "hover"}, 0, "unknown infile type", "unknown infile type"};
constexpr TTable<5> kInfileSubtypes{{"movie", "slideshow", "edited-movie", "background", "theme-m3d"},
                                    0,
                                    "unknown infile subtype",
                                    "unknown infile subtype"};
// The one table that starts at 1, so 0 is not a valid display format.
constexpr TTable<2> kDisplayFormats{{"pal", "ntsc"}, 1, "unknown display format", "unknown display format"};
constexpr TTable<3> kFormats{{"dvd", "minidvd", "bluray"}, 0, "unknown format", "unknown format"};
constexpr TTable<2> kAspects{{"169", "43"}, 0, "unknown aspect", "unknown aspect ratio"};

} // namespace

// Takes a plain integer, so a value that is no enumerator still reaches the range check.
orvo::String stateToText(std::int32_t state)
{
    return kStates.toText(state);
}

StateKind stateFromText(const orvo::String& text)
{
    // The cast needs no check, since fromText returns only values the table covers.
    return static_cast<StateKind>(kStates.fromText(text));
}

orvo::String actionTypeToText(std::int32_t type)
{
    return kActionTypes.toText(type);
}

ActionType actionTypeFromText(const orvo::String& text)
{
    return static_cast<ActionType>(kActionTypes.fromText(text));
}

orvo::String infileTypeToText(std::int32_t type)
{
    return kInfileTypes.toText(type);
}

InfileType infileTypeFromText(const orvo::String& text)
{
    return static_cast<InfileType>(kInfileTypes.fromText(text));
}

orvo::String infileSubtypeToText(std::int32_t subtype)
{
    return kInfileSubtypes.toText(subtype);
}

InfileSubtype infileSubtypeFromText(const orvo::String& text)
{
    return static_cast<InfileSubtype>(kInfileSubtypes.fromText(text));
}

orvo::String displayFormatToText(std::int32_t format)
{
    return kDisplayFormats.toText(format);
}

DisplayFormat displayFormatFromText(const orvo::String& text)
{
    return static_cast<DisplayFormat>(kDisplayFormats.fromText(text));
}

orvo::String formatToText(std::int32_t format)
{
    return kFormats.toText(format);
}

DiscFormat formatFromText(const orvo::String& text)
{
    return static_cast<DiscFormat>(kFormats.fromText(text));
}

orvo::String aspectToText(std::int32_t aspect)
{
    return kAspects.toText(aspect);
}

AspectRatio aspectFromText(const orvo::String& text)
{
    // "169" gives 0 and "43" gives 1; "16:9" with a colon throws.
    return static_cast<AspectRatio>(kAspects.fromText(text));
}

} // namespace yrk::discmenuxml
