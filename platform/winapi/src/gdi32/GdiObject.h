#pragma once
// Internal: the base of every GDI object in the shared handle table, so that
// DeleteObject frees GDI objects and nothing else.

#include "base/KernelObject.h"

namespace winapi::detail {

class GdiObject : public KernelObject {};

} // namespace winapi::detail
