#pragma once

// Drag and drop as the window system starts it: an operation over
// multi-format data. Drop effects: none 0, copy 1, move 2, link 4.

#include "orvo/Object.h"

#include <cstdint>

namespace orvo {
class IMultiFormatData;
} // namespace orvo

namespace orvo::gui {

class IDragDropOperation : public virtual IBase {};

constexpr std::int32_t kDropEffectNone = 0;
constexpr std::int32_t kDropEffectCopy = 1;
constexpr std::int32_t kDropEffectMove = 2;
constexpr std::int32_t kDropEffectLink = 4;

} // namespace orvo::gui
