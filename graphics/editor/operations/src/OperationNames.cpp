/*
 * Turns an operation's name into text for display and lists the known names, each a key paired
 * with its text.
 */
#include "graphics/components/OperationNames.h"

#include "wxutil/StringLocalizer.h"

namespace graphics::components {

wxString localizeOperationName(const OperationName& name)
{
    return wxutil::localizeToWxString(name.key, name.text);
}

const std::vector<OperationName>& getOperationNames()
{
    using namespace operationname;
    // Built once, on the first call, so callers may keep the returned reference. A new name has to
    // be added here by hand, and the test that expects 36 entries changed with it.
    static const std::vector<OperationName> names{
        kAddText,         kAddTextCircle,   kAddTable,     kAddShape,
        kAddMirror,       kAddAnimation,    kAddImage,     kPaste,
        kPasteAndResize,  kDuplicate,       kDelete,       kCut,
        kClearBackground, kToFront,         kToBack,       kMove,
        kFitPlaceholder,  kScaleMargins,    kGroup,        kUngroup,
        kClear,           kChangeAnimation, kChangeImage,  kChangeTable,
        kChangeShape,     kChangeText,      kMoveOrResize, kRotate,
        kFlipVertical,    kFlipHorizontal,  kArrange,      kChangeBackground,
        kResizeDrag,      kRotateDrag,      kAddGuideLine, kRemoveGuideLine,
    };
    return names;
}

} // namespace graphics::components
