// The picture extractor and rendering node, which this build does not have yet:
// each answers null with the last error "not available in this build".
#include "LastError.h"
#include "Objects.h"

namespace {

template <class T> T* notAvailable(const char* operation)
{
    vantel::plugin::setLastError(VANTEL_ERROR_NOT_AVAILABLE, "not available in this build", operation);
    return nullptr;
}

} // namespace

extern "C" VANTEL_API VantelAnimationExtractor*
Vantel_getAnimationExtractor(int32_t /*reserved*/, VantelContext* /*context*/,
                             const VantelShowRecord* /*show*/, int32_t /*flag1*/, int32_t /*flag2*/,
                             VantelBufferedExtractorListener* /*listener*/)
{
    return notAvailable<VantelAnimationExtractor>("Vantel_getAnimationExtractor");
}

extern "C" VANTEL_API VantelJUXNode* Vantel_getAnimationJUXNode(const VantelGraphRecord* /*graph*/,
                                                                const VantelShowRecord* /*show*/)
{
    return notAvailable<VantelJUXNode>("Vantel_getAnimationJUXNode");
}
