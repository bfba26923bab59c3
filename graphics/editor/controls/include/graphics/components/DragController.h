#pragma once

// The base of every mouse drag and what a drag works on. Controls hand out
// drag controllers (handles do), so both live with them; the drag framework
// gives them their operations. GUI thread only.

#include "orvo/Object.h"

namespace graphics::components {

class CDragController : public orvo::CObject {
public:
    ~CDragController() override = default;
};

class CDragInfos : public orvo::CObject {
public:
    ~CDragInfos() override = default;
};

} // namespace graphics::components
