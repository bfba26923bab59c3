#pragma once

// The file types the disc-authoring plug-in reads, one after the other.

#include "orvo/Object.h"

#include <cstdint>
#include <string>

namespace vantel {

class IFileTypeEnumerator : public virtual orvo::IBase {
public:
    // Category codes of the plug-in.
    static constexpr std::int32_t kVideo = 1;
    static constexpr std::int32_t kAudio = 2;
    static constexpr std::int32_t kPicture = 3;

    virtual void reset() = 0;
    // The next extension (UTF-16, with its point) and category; false after
    // the last.
    virtual bool next(std::u16string& extension, std::int32_t& category) = 0;
};

} // namespace vantel
