/*
 * Holds one media system for the whole process behind a mutex, creating it on the first request
 * unless one was set before; after a null is set, the next request creates another.
 */
#include "halv/MediaSystem.h"

#include "orvo/media/win32/CSystem.h"

#include <mutex>

namespace halv {

namespace {

std::mutex mediaLock;
orvo::P<orvo::media::ISystem> media;

} // namespace

orvo::P<orvo::media::ISystem> mediaSystem()
{
    std::lock_guard<std::mutex> guard(mediaLock);
    if (!media)
        media = orvo::createObject<orvo::media::win32::CSystem>();
    return media;
}

void setMediaSystem(orvo::P<orvo::media::ISystem> system)
{
    std::lock_guard<std::mutex> guard(mediaLock);
    media = std::move(system);
}

} // namespace halv
