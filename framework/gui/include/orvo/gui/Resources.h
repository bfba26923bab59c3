#pragma once

// GDI resources as portable code sees them: fonts, icons and mouse cursors.
// The Windows classes behind them give the native handles.

#include "orvo/String.h"
#include "orvo/gui/Geometry.h"

#include <cstdint>

namespace orvo::gui {

class IFont : public virtual IBase {
public:
    // Bits of getStyle.
    static constexpr std::int32_t kBold = 1;
    static constexpr std::int32_t kItalic = 2;
    static constexpr std::int32_t kUnderline = 4;
    static constexpr std::int32_t kStrikeOut = 8;

    // The face name.
    virtual String getName() = 0;
    virtual std::int32_t getStyle() = 0;
    // 1 antialiased, 0 not, -1 the system's choice.
    virtual std::int32_t getAntialiasing() = 0;
    // Pixels.
    virtual std::int32_t getHeight() = 0;
    virtual std::int32_t getAscent() = 0;
    virtual std::int32_t getDescent() = 0;
    virtual std::int32_t getExternalLeading() = 0;
    // A new font of the same face; a height or style of -1 keeps this font's.
    // The last two values are reserved (ignored by the Windows font).
    virtual P<IFont> createDerivedFont(std::int32_t height, std::int32_t style, std::int32_t reserved1,
                                       std::int32_t reserved2) = 0;
};

class IIcon : public virtual IBase {
public:
    virtual CSize getSize() = 0;
};

// A mouse cursor; only the platform's interface has operations.
class IMouseCursor : public virtual IBase {};

} // namespace orvo::gui
