#pragma once

// A scan that stretches another scan's rows to a target size, bilinearly in
// 8 bits per channel (11-bit weights, 20-bit horizontal positions, one double
// division per row). A source row is copied once and reused while the
// target rows fall between the same two source rows.

#include "orvo/gui/Image.h"

#include <vector>

namespace orvo::gui {

class CScalingImageScan : public CObject, public virtual IImageScan {
public:
    // A target of the source's size passes the source through unchanged. A
    // source that is not 8 bits per channel at 24 or 32 bits per pixel is
    // read through a converter of the process-wide manager, whose failure
    // propagates.
    CScalingImageScan(IImageScan* source, CSize target);

    CRect getRect() const override;
    P<IPixelFormat> getPixelFormat() const override;
    const std::uint8_t* getRowData(std::int32_t plane) override;
    std::int32_t getRowBytes(std::int32_t plane) const override;
    std::int32_t getRowIndex() const override;
    bool nextRow() override;
    // While scaling the index may end one past the last row, which then
    // delivers the last row again.
    std::int32_t skipRows(std::int32_t count) override;
    void reset() override;

private:
    void moveSourceTo(std::int32_t row);
    void computeRow();

    P<IImageScan> m_source;
    CSize m_target;
    CSize m_sourceSize;
    P<IRGBAPixelFormat> m_workingFormat;
    std::int32_t m_bytesPerPixel = 0;
    std::int32_t m_rowIndex = -1;
    std::int32_t m_cachedSourceRow = -1;
    std::vector<std::uint8_t> m_sourceRowBuffer;
    std::vector<std::uint8_t> m_rowBuffer;
    std::vector<std::uint32_t> m_mixedRow;
    bool m_rowReady = false;
    bool m_scaling = false;
};

} // namespace orvo::gui
