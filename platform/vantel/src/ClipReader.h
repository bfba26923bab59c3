#pragma once
// Internal: pictures of a video clip by source time, decoded with FFmpeg
// (ffmpeg/LocalInput.h: one regular local file and nothing else) and scaled
// to fit a box.

#include "ShowEngine.h"

#include <atomic>
#include <memory>
#include <string>

namespace vantel::engine {

class ClipReader {
public:
    // Opens the clip; pictures are scaled to fit boxWidth x boxHeight.
    // Throws ShowError when the file is not a local clip that decodes.
    // While `abort` (if given) is true, opening and reading fail at once.
    ClipReader(const std::string& path, int boxWidth, int boxHeight,
               const std::atomic<bool>* abort = nullptr);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    // The picture shown at `seconds` from the clip's start (the last one
    // after the end). Reads forward; seeks for a time behind the last
    // picture or far ahead of it (a seek that fails is logged and the clip
    // read on from where it is). Null when nothing decodes.
    std::shared_ptr<const Layer> pictureAt(double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vantel::engine
