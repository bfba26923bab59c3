#pragma once

// The value vocabularies of the disc-menu XML and their texts. Texts are
// compared exactly and case-sensitively; a value outside its table, or a
// text that is none of the table's (an empty text included), throws
// CDiscMenuError.

#include "orvo/String.h"

#include <cstdint>

namespace yrk::discmenuxml {

enum StateKind : std::int32_t { kStateNormal = 0, kStateHover = 1 };
enum ActionType : std::int32_t {
    kActionPlay = 0,
    kActionSelect = 1,
    kActionBack = 2,
    kActionPage = 3,
    kActionPlayAll = 4
};
enum InfileType : std::int32_t {
    kInfileMovie = 0,
    kInfileBackground = 1,
    kInfileDependent = 2,
    kInfileHover = 3
};
enum InfileSubtype : std::int32_t {
    kSubtypeMovie = 0,
    kSubtypeSlideshow = 1,
    kSubtypeEditedMovie = 2,
    kSubtypeBackground = 3,
    kSubtypeThemeM3d = 4
};
// No value 0.
enum DisplayFormat : std::int32_t { kPal = 1, kNtsc = 2 };
enum DiscFormat : std::int32_t { kNoFormat = -1, kDvd = 0, kMiniDvd = 1, kBluray = 2 };
enum AspectRatio : std::int32_t { kNoAspect = -1, kAspect169 = 0, kAspect43 = 1 };

// "normal", "hover"; "unknown state name".
orvo::String stateToText(std::int32_t state);
StateKind stateFromText(const orvo::String& text);
// "play", "select", "back", "page", "playall"; "unknown action type".
orvo::String actionTypeToText(std::int32_t type);
ActionType actionTypeFromText(const orvo::String& text);
// "movie", "background", "dependent", "hover"; "unknown infile type".
orvo::String infileTypeToText(std::int32_t type);
InfileType infileTypeFromText(const orvo::String& text);
// "movie", "slideshow", "edited-movie", "background", "theme-m3d";
// "unknown infile subtype".
orvo::String infileSubtypeToText(std::int32_t subtype);
InfileSubtype infileSubtypeFromText(const orvo::String& text);
// 1 "pal", 2 "ntsc"; "unknown display format".
orvo::String displayFormatToText(std::int32_t format);
DisplayFormat displayFormatFromText(const orvo::String& text);
// "dvd", "minidvd", "bluray"; "unknown format".
orvo::String formatToText(std::int32_t format);
DiscFormat formatFromText(const orvo::String& text);
// "169", "43"; "unknown aspect" one way, "unknown aspect ratio" the other.
orvo::String aspectToText(std::int32_t aspect);
AspectRatio aspectFromText(const orvo::String& text);

} // namespace yrk::discmenuxml
