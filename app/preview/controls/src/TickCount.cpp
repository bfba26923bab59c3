#include "vantel/wx/preview/TickCount.h"

#include <atomic>
#include <chrono>

namespace vantel::wx::preview {

namespace {

std::int64_t steadyMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<TickSource> tickSource{&steadyMillis};

} // namespace

TickSource setTickSource(TickSource source)
{
    return tickSource.exchange(source ? source : &steadyMillis);
}

std::uint32_t getTickCount()
{
    return static_cast<std::uint32_t>(tickSource.load()());
}

} // namespace vantel::wx::preview
