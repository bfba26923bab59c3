#pragma once

// The pictures built into the program: four greeting pictures of the about
// box (150 x 73) and the splash frame's pre-release badge (194 x 60), each
// width x height pixels of red, green, blue and alpha, rows from the top.
// Made into bitmaps with loadDialogBitmap.

namespace common::dialog::wx {

enum class BuiltinPictureId { kGreeting0102, kGreeting0216, kGreeting0309, kGreeting0828, kPreReleaseBadge };

struct BuiltinPicture {
    const unsigned char* pixels;
    int width;
    int height;
};

BuiltinPicture builtinPicture(BuiltinPictureId id);

} // namespace common::dialog::wx
