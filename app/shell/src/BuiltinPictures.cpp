/*
 * Maps a picture id to pixel data compiled into this translation unit and returns it with its
 * width and height. The data is included inside an unnamed namespace, which gives it internal
 * linkage.
 */
#include "common/dialog/wx/BuiltinPictures.h"

namespace common::dialog::wx {

namespace {
#include "builtin_pictures.inc"
} // namespace

BuiltinPicture builtinPicture(BuiltinPictureId id)
{
    switch (id) {
    case BuiltinPictureId::kGreeting0102:
        return {builtinGreeting0102, builtinGreeting0102Width, builtinGreeting0102Height};
    case BuiltinPictureId::kGreeting0216:
        return {builtinGreeting0216, builtinGreeting0216Width, builtinGreeting0216Height};
    case BuiltinPictureId::kGreeting0309:
        return {builtinGreeting0309, builtinGreeting0309Width, builtinGreeting0309Height};
    case BuiltinPictureId::kGreeting0828:
        return {builtinGreeting0828, builtinGreeting0828Width, builtinGreeting0828Height};
    // Breaks instead of returning, so that a value outside the enumerators also ends up with the
    // badge.
    case BuiltinPictureId::kPreReleaseBadge:
        break;
    }
    return {builtinPreReleaseBadge, builtinPreReleaseBadgeWidth, builtinPreReleaseBadgeHeight};
}

} // namespace common::dialog::wx
