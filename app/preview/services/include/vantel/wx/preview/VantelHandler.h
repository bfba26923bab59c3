#pragma once

// The preview's side of the disc-authoring plug-in: a forwarder to the
// process-wide binding (vantel::wx::handler::getVantelHandler), one per
// preview application object, through which the panels make their messages,
// contexts and extractors. Each call reaches the binding when it is made, so
// the forwarder can exist before the plug-in is loaded; a missing plug-in
// throws the binding's wxutil::CWXError from the call. Any thread.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/Context.h"
#include "vantel/Error.h"

#include <cstdint>

struct VantelShowRecord;
struct VantelSoundRecord;

namespace vantel::wx::preview {

class CVantelHandler : public orvo::CObject {
public:
    // A new plug-in message of `kind`.
    orvo::P<vantel::IMessage> createMessage(std::int32_t kind);
    // A context of kind 0; vantel::wx::handler::CVantelError when the
    // plug-in gives none.
    orvo::P<vantel::IContext> createContext();
    // The picture extractor of the record, or none (the reason is the last
    // error). The record's texts must live as long as the extractor.
    orvo::P<vantel::IAnimationExtractor> getAnimationExtractor(const VantelShowRecord* request,
                                                               vantel::IBufferedExtractorListener* listener,
                                                               vantel::IContext* context, std::int32_t flag1,
                                                               std::int32_t flag2);
    // The sound extractor of the record, or none.
    orvo::P<vantel::IAudioExtractor> getAudioExtractor(const VantelSoundRecord* request,
                                                       vantel::IContext* context, std::int32_t flag);
    // The calling thread's last plug-in error, none when nothing failed.
    orvo::P<vantel::IError> getLastError();
};

orvo::P<CVantelHandler> createVantelHandler();

} // namespace vantel::wx::preview
