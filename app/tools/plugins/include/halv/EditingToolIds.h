#pragma once

// The fixed window ids and the file and picture names of the editing tools'
// windows, defined once. XRC names are resolved with XRCID where they are
// used; the fixed ids below never mix with wxID_ANY or XRC ids.

namespace halv::toolids {

// Timers.
inline constexpr int kScrollingPageTimer = 6202;
inline constexpr int kEditorPanelTimer = 6255;
inline constexpr int kFileCollectorTimer = 6256;
inline constexpr int kFadingPageTimer = 6493;

// Screen buttons of a credits page editor and of the clip editor panel's
// editor: "New text", "New image", "New shape".
inline constexpr int kNewText = 6203;
inline constexpr int kNewImage = 6204;
inline constexpr int kNewShape = 6205;
// The slideshow editor panel's rotate and change-transition buttons, which
// the main frame handles.
inline constexpr int kRotateLeft = 6212;
inline constexpr int kRotateRight = 6213;
inline constexpr int kChangeTransition = 6215;

inline constexpr int kCreditsWizard = 6241;
inline constexpr int kTransitionList = 6474;
inline constexpr int kKenBurnsTemplateList = 6486;

// Screen buttons of the Ken Burns rectangle editor.
inline constexpr int kKenBurnsSwap = 6487;
inline constexpr int kKenBurnsSameSize = 6488;
inline constexpr int kKenBurnsAddToTemplates = 6489;

// Lists and buttons of the credits pages.
inline constexpr int kScrollingModuleList = 6490;
inline constexpr int kFadingModuleList = 6491;
inline constexpr int kFadingPageList = 6492;
inline constexpr int kAddTemplateOnTop = 6494;
inline constexpr int kAddTemplateOnBottom = 6495;

// Module menus of the scrolling credits page: 101 ids each, module index =
// id - first.
inline constexpr int kModuleMenuCount = 101;
inline constexpr int kFirstModuleOnTop = 6496;
inline constexpr int kLastModuleOnTop = kFirstModuleOnTop + kModuleMenuCount - 1;
inline constexpr int kFirstModuleAtBottom = 6597;
inline constexpr int kLastModuleAtBottom = kFirstModuleAtBottom + kModuleMenuCount - 1;
static_assert(kLastModuleOnTop == 6596 && kLastModuleAtBottom == 6697);

// Module index of a module menu id, -1 outside both ranges.
constexpr int moduleOfMenuId(int id)
{
    if (id >= kFirstModuleOnTop && id <= kLastModuleOnTop)
        return id - kFirstModuleOnTop;
    if (id >= kFirstModuleAtBottom && id <= kLastModuleAtBottom)
        return id - kFirstModuleAtBottom;
    return -1;
}

// Plug-in descriptions.
inline constexpr const char* kTransitionRoot = "transitionfile";
inline constexpr const char* kFilterRoot = "filterfile";
inline constexpr const char* kTransitionPattern = "transition*.xml";
inline constexpr const char* kFilterPattern = "filter*.xml";

// Ken Burns templates.
inline constexpr const char* kKenBurnsTemplatesFile = "kenburns_effects.xml";
inline constexpr const char* kKenBurnsUserTemplateIcon = "48x48_kenburns_usertemplate.png";

inline constexpr const char* kCreditsModulesFile = "creditsmodules.xml";

// Skin pictures of the clip editor panel editor's buttons.
inline constexpr const char* kRotateLeftPicture = "rotate_left.png";
inline constexpr const char* kRotateRightPicture = "rotate_right.png";
inline constexpr const char* kDropdownPicture = "16x16_dropdown.png";
inline constexpr const char* kImageButtonPicture = "Imagebutton.png";
inline constexpr const char* kShapeButtonPicture = "Shapebutton.png";
inline constexpr const char* kTextButtonPicture = "TextButton.png";

} // namespace halv::toolids
