#pragma once

// What the status nodes of an encode report: the presentation time of every
// frame, a picture now and then, and the question whether to stop.

#include "orvo/Object.h"

#include <cstdint>

struct JUXNode;

namespace vantel::juxstatus {

class IImage;

// Called on the thread that works the graph.
class IProcessListener : public virtual orvo::IBase {
public:
    virtual void onPosition(JUXNode* node, double presentationTime) = 0;
    // The picture is valid only during the call; a listener that keeps it
    // copies it.
    virtual std::int32_t onImage(IImage* image) = 0;
    virtual bool isAborted() = 0;
};

} // namespace vantel::juxstatus
