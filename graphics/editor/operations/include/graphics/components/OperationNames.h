/*
 * Holds the Undo and Redo labels as compile-time constants, each pairing a lookup key with the
 * English words to fall back on. A caller picks one constant, turns it into text with
 * localizeOperationName and gives that text to the operation it builds. COperation stores the text
 * rather than the key, so an operation already in the history keeps the wording it was built with.
 * The constants are grouped by the class of operation they label, and getOperationNames gives the
 * same set as a list.
 */
#pragma once

// The names the editor's commands and drags give the operations they run:
// the text of the Undo and Redo entries, as a message key with its English
// default. Keys are kept as the language packs know them, misspellings
// included.

#include <wx/string.h>

#include <vector>

namespace graphics::components {

// A plain aggregate of two pointers, so the constants below need no construction at run time. It
// owns neither string: the literals used here live as long as the program, and a name built from
// other storage must keep that storage alive itself.
struct OperationName {
    // Identifies the message, so respelling it would part the name from its existing translations.
    const char* key;
    // Shown when the current language has no translation for the key.
    const char* text;
};

namespace operationname {
// Element additions (COperationNewElement).
inline constexpr OperationName kAddText{"graphics.CEditor.AddNewText", "Add Text"};
inline constexpr OperationName kAddTextCircle{"graphics.CEditor.AddNewTextCircle", "Add Circular Text"};
inline constexpr OperationName kAddTable{"graphics.CEditor.AddNewTable", "Add Table"};
inline constexpr OperationName kAddShape{"graphics.CEditor.AddNewShape", "Add shape"};
inline constexpr OperationName kAddMirror{"graphics.CEditor.AddMirrorForSelection",
                                          "Add Mirror for selection"};
inline constexpr OperationName kAddAnimation{"graphics.CEditor.AddNewAnimation", "Add Animation"};
inline constexpr OperationName kAddImage{"graphics.CEditor.AddNewImage", "Add Image"};
inline constexpr OperationName kPaste{"graphics.CEditor.PasteFromClipboard", "Paste from clipboard"};
// Labelled apart from kPaste although both add elements, so the Undo entry tells which of the two
// took place.
inline constexpr OperationName kPasteAndResize{"graphics.CEditor.PasteAndResize",
                                               "Paste from clipboard and resize"};
inline constexpr OperationName kDuplicate{"graphics.CEditor.Duplicate", "Duplicate"};
// Removals (COperationDeleteElement).
inline constexpr OperationName kDelete{"graphics.CEditor.DelteElement", "Delete Element"};
inline constexpr OperationName kCut{"graphics.CEditor.CutElement", "Cut Element"};
inline constexpr OperationName kClearBackground{"graphics.CEditor.ClearBackgroundOperation",
                                                "Clear Background"};
// Drawing order (COperationFrontBack).
inline constexpr OperationName kToFront{"graphics.CEditor.ChangeZOrderSelectionFront", "Selection to front"};
inline constexpr OperationName kToBack{"graphics.CEditor.ChangeZOrderSelectionBack", "Selection to back"};
// Single element operations.
inline constexpr OperationName kMove{"graphics.CDragMoveController.Move", "Move"};
// The class part of this key is CEdit, not CEditor as in its neighbours; it has to stay so for the
// lookup.
inline constexpr OperationName kFitPlaceholder{"graphics.CEdit.PlaceholderFitToImage",
                                               "Fit placeholder to image"};
inline constexpr OperationName kScaleMargins{"graphics.CEditor.ChangeScaleMargins", "Change scale margins"};
inline constexpr OperationName kGroup{"graphics.CEditor.GroupElements", "Group Elements"};
inline constexpr OperationName kUngroup{"graphics.CEditor.UngroupElements", "Ungroup Elements"};
inline constexpr OperationName kClear{"graphics.CEditor.Clear", "Clear"};
// Compound operations (COperationStackElement).
inline constexpr OperationName kChangeAnimation{"graphics.CGraphicImage.ChangeAnimation", "Change Animation"};
inline constexpr OperationName kChangeImage{"graphics.CGraphicImage.ChangeImage", "Change Image"};
inline constexpr OperationName kChangeTable{"graphics.CGraphicTable.ChangeTable", "Change Table"};
inline constexpr OperationName kChangeShape{"graphics.CGraphicText.ChangeShape", "Change shape"};
inline constexpr OperationName kChangeText{"graphics.CGraphicText.ChangeText", "Change Text"};
inline constexpr OperationName kMoveOrResize{"graphics.CEditor.MoveOrResize", "Move or Resize"};
inline constexpr OperationName kRotate{"graphics.CEditor.Rotate", "Rotate"};
// The key goes by the axis and the text by the direction: MirrorX reads as a vertical flip,
// MirrorY below as a horizontal one.
inline constexpr OperationName kFlipVertical{"graphics.CEditor.MirrorX", "Flip vertical"};
inline constexpr OperationName kFlipHorizontal{"graphics.CEditor.MirrorY", "Flip horizontal"};
inline constexpr OperationName kArrange{"graphics.CEditor.Arrange", "Arrange"};
inline constexpr OperationName kChangeBackground{"graphics.CGraphicImage.ChangeBackground",
                                                 "Change Background"};
inline constexpr OperationName kResizeDrag{"graphics.CDragResizeController.Resize", "Resize"};
// Has the same English text as kRotate but a key of its own, so the two can be translated
// differently.
inline constexpr OperationName kRotateDrag{"graphics.CDragRotateController.Rotate", "Rotate"};
// Guide lines (COperationAddGuideline, COperationRemoveGuideline).
inline constexpr OperationName kAddGuideLine{"graphics.CGuideLineDragController.AddGuideLine",
                                             "Add Guideline"};
inline constexpr OperationName kRemoveGuideLine{"graphics.CGuideLineDragController.RemoveGuideLine",
                                                "Remove Guideline"};
} // namespace operationname

// The name in the current language (the English default without a
// translation).
wxString localizeOperationName(const OperationName& name);
// Every name above, in the order given there.
const std::vector<OperationName>& getOperationNames();

} // namespace graphics::components
