#pragma once

// The process-wide table of window systems by name; the platform binding
// stores the one it makes under "default". Any thread.

#include "orvo/HashTable.h"
#include "orvo/gui/WindowSystem.h"

#include <mutex>

namespace orvo::gui {

class CWindowSystemRegistry : public CObject {
public:
    // A second window system under a name replaces the first.
    void registerWindowSystem(const String& name, IWindowSystem* windowSystem);
    // Null when nothing is registered under the name.
    P<IWindowSystem> findWindowSystem(const String& name) const;

private:
    mutable std::mutex m_mutex;
    TSimpleHashTable<String, P<IWindowSystem>> m_windowSystems;
};

// The process's window system, made on first use by the platform binding
// (its Windows window system with every factory registered, stored under
// "default") and released at exit before the registry.
const P<IWindowSystem>& getWindowSystem();
const P<CWindowSystemRegistry>& getWindowSystemRegistry();

} // namespace orvo::gui
