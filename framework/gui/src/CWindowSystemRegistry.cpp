/*
 * Maps names to window systems under one mutex; a lookup takes its reference before the lock is
 * released and gives null for an unknown name.
 */
#include "orvo/gui/CWindowSystemRegistry.h"

namespace orvo::gui {

void CWindowSystemRegistry::registerWindowSystem(const String& name, IWindowSystem* windowSystem)
{
    std::lock_guard lock(m_mutex);
    m_windowSystems.put(name, P<IWindowSystem>(windowSystem));
}

P<IWindowSystem> CWindowSystemRegistry::findWindowSystem(const String& name) const
{
    std::lock_guard lock(m_mutex);
    auto* node = m_windowSystems.find(name);
    return node ? node->value : P<IWindowSystem>();
}

} // namespace orvo::gui
