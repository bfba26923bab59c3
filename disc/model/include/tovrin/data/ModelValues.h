#pragma once

// The words of the disc model's enumerations in its XML, and the page
// geometry of a screen type. Writers of the action and change-page words
// and of the screen type throw orvo::CException (null type) for values
// outside their tables.

#include "graphics/Geometry.h"

#include <wx/string.h>

#include <cstdint>

namespace tovrin::data {

enum ScreenType : std::int32_t { kScreen169 = 0, kScreen43 = 1 };
enum PageUsage : std::int32_t { kUsageNone = 0, kUsageMainMenu = 1, kUsageSubMenu = 2, kUsageChapter = 3 };
enum ScaleMode : std::int32_t { kScaleWidth = 0, kScaleHeight = 1, kScaleFitting = 2 };
enum ActionType : std::int32_t {
    kActionUndefined = 0,
    kActionChangePage = 1,
    kActionPlay = 2,
    kActionPlayAll = 3
};
enum ChangePageType : std::int32_t { kGotoMainPage = 0, kGoBack = 1, kGotoPage = 2 };

// "16:9", "4:3"; "Unkown Screen Type" for other values. Parsing matches
// exactly and gives 0 for any other text.
wxString screenTypeToText(std::int32_t type);
std::int32_t screenTypeFromText(const wxString& text);
// "none", "mainmenu", "submenu", "chapter"; "unknown" for other values.
// Parsing matches exactly and gives 0 for any other text.
wxString pageUsageToText(std::int32_t usage);
std::int32_t pageUsageFromText(const wxString& text);
// "scale-width", "scale-height", "scale-fitting"; "unknown" for other
// values. Parsing matches exactly and gives 0 for any other text.
wxString scaleModeToText(std::int32_t mode);
std::int32_t scaleModeFromText(const wxString& text);
// "undefined", "change-page", "play", "play-all"; parsing ignores case.
// Both ways throw "Unknown Action type".
wxString actionTypeToText(std::int32_t type);
std::int32_t actionTypeFromText(const wxString& text);
// "goto-mainpage", "go-back", "goto-page"; parsing ignores case. Both ways
// throw "Unknown Change page type".
wxString changePageTypeToText(std::int32_t type);
std::int32_t changePageTypeFromText(const wxString& text);

// Height over width: 0.5625 for 16:9, 0.75 for 4:3, 1.0 for other values.
double getAspectFactor(std::int32_t screenType);
// (0, 0, width, width times the aspect factor).
graphics::CDoubleRect pageRect(std::int32_t screenType, double width);

} // namespace tovrin::data
