/*
 * Forwards the preview's requests to the handler returned by handler::getVantelHandler(), which is
 * fetched anew in each call instead of being stored here. Arguments pass through unchanged apart
 * from their order and a few fixed zeros, and results, null ones included, go back as they come.
 */
#include "vantel/wx/preview/VantelHandler.h"

#include "vantel/wx/VantelHandler.h"

namespace vantel::wx::preview {

orvo::P<vantel::IMessage> CVantelHandler::createMessage(std::int32_t kind)
{
    return handler::getVantelHandler()->createMessage(kind);
}

orvo::P<vantel::IContext> CVantelHandler::createContext()
{
    // The 0 is fixed here; callers of this method cannot pass a value of their own.
    return handler::getVantelHandler()->createContext(0);
}

orvo::P<vantel::IAnimationExtractor>
CVantelHandler::getAnimationExtractor(const VantelShowRecord* request,
                                      vantel::IBufferedExtractorListener* listener, vantel::IContext* context,
                                      std::int32_t flag1, std::int32_t flag2)
{
    // The binding's own order: record, context, flags, listener.
    return handler::getVantelHandler()->getAnimationExtractor(request, context, flag1, flag2, listener);
}

orvo::P<vantel::IAudioExtractor> CVantelHandler::getAudioExtractor(const VantelSoundRecord* request,
                                                                   vantel::IContext* context,
                                                                   std::int32_t flag)
{
    // The trailing 0 is an argument this interface does not offer to its callers.
    return handler::getVantelHandler()->getAudioExtractor(request, context, flag, 0);
}

orvo::P<vantel::IError> CVantelHandler::getLastError()
{
    return handler::getVantelHandler()->getLastError();
}

orvo::P<CVantelHandler> createVantelHandler()
{
    return orvo::createObject<CVantelHandler>();
}

} // namespace vantel::wx::preview
