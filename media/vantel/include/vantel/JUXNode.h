#pragma once

// A rendering node that the disc-authoring plug-in made inside a media
// graph. Release it after the graph is gone.

#include "orvo/Object.h"

#include <cstdint>

namespace vantel {

class IJUXNode : public virtual orvo::IBase {
public:
    // The node's output port; 0 when it could not be made.
    virtual std::uint64_t getPortId() const = 0;
};

} // namespace vantel
