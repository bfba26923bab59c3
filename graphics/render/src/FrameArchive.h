#pragma once

// The frame-archive reader behind CAnimation::load, kept apart so that the
// fuzz target and the damaged-fixture tests run it without an animation.

#include "graphics/animation/Animation.h"

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxInputStream;

namespace graphics::animation {

struct FramePicture {
    std::int32_t number = 0;
    wxImage image;
};

// Width and height from a picture's header (PNG, JPEG, BMP) without decoding
// it; false when the header is not one of those or is cut short.
bool peekPictureSize(const std::uint8_t* data, std::size_t size, std::int64_t& width, std::int64_t& height);

// Reads the zip archive from the stream (no GUI needed): the bmp/jpg/png
// entries decoded (and
// resized to size when its width or height is 0 or more), ordered by the
// numbers of their names. Other entries, entries beyond the limits and
// pictures that do not decode are skipped. False when the archive cannot be
// read as a zip or has more entries than allowed.
bool readFrameArchive(wxInputStream& stream, const wxSize& size, const AnimationLimits& limits,
                      std::vector<FramePicture>& pictures);
bool readFrameArchive(const wxString& path, const wxSize& size, const AnimationLimits& limits,
                      std::vector<FramePicture>& pictures);

} // namespace graphics::animation
