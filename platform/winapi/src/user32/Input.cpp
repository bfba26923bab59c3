// Key state, from the provider the GUI glue installs.

#include "user32/DisplayProvider.h"

#include "winapi/user32/input.h"

#include <memory>
#include <mutex>

namespace winapi {
namespace detail {
namespace {

struct KeyStateSlot {
    std::mutex mutex;
    std::shared_ptr<const KeyStateProvider> provider;
};

KeyStateSlot& keyStateSlot()
{
    static KeyStateSlot* slot = new KeyStateSlot;
    return *slot;
}

KeyState keyState(int virtualKey)
{
    std::shared_ptr<const KeyStateProvider> provider;
    {
        KeyStateSlot& slot = keyStateSlot();
        std::lock_guard lock(slot.mutex);
        provider = slot.provider;
    }
    if (!provider || virtualKey <= 0 || virtualKey > 0xFE)
        return KeyState{};
    return (*provider)(virtualKey);
}

} // namespace

void setKeyStateProvider(KeyStateProvider provider)
{
    KeyStateSlot& slot = keyStateSlot();
    std::lock_guard lock(slot.mutex);
    slot.provider = provider ? std::make_shared<const KeyStateProvider>(std::move(provider)) : nullptr;
}

} // namespace detail

SHORT GetKeyState(int virtualKey)
{
    const detail::KeyState state = detail::keyState(virtualKey);
    return static_cast<SHORT>((state.down ? 0x8000 : 0) | (state.toggled ? 1 : 0));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    return static_cast<SHORT>(detail::keyState(virtualKey).down ? 0x8000 : 0);
}

} // namespace winapi
