#pragma once
// Internal: the base of every GDI object in the shared handle table, so that
// DeleteObject frees GDI objects and nothing else. Each knows its object type
// (OBJ_PEN ...); stock objects are immortal; `selections` counts the device
// contexts that hold the object selected.

#include "base/KernelObject.h"

#include <atomic>

namespace winapi::detail {

class GdiObject : public KernelObject {
public:
    explicit GdiObject(UINT type) : m_type(type) {}
    UINT type() const { return m_type; }
    bool immortal() const { return m_immortal; }
    void makeImmortal() { m_immortal = true; }

    std::atomic<int> selections{0};

private:
    UINT m_type;
    bool m_immortal = false;
};

} // namespace winapi::detail
