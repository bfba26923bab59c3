/*
 * Holds one services pointer in an atomic, null until set, shared by the threads that read it.
 */
#include "halv/JUXVideoServices.h"

#include <atomic>

namespace halv {

namespace {
std::atomic<IJUXVideoServices*> registered{nullptr};
}

void setJUXVideoServices(IJUXVideoServices* services)
{
    registered.store(services);
}

IJUXVideoServices* getJUXVideoServices()
{
    return registered.load();
}

} // namespace halv
