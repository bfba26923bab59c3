/*
 * Creates a new dummy handler on each call, returned as itself or as its interface.
 */
#include "halv/TarvelHandler.h"

namespace halv {

orvo::P<CTarvelDummyHandler> createTarvelDummyHandler()
{
    return orvo::createObject<CTarvelDummyHandler>();
}

orvo::P<ITarvelHandler> getTarvelDummyHandler()
{
    return createTarvelDummyHandler();
}

} // namespace halv
