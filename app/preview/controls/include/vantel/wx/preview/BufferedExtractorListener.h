#pragma once

// How full the picture extractor's frame buffer is, as the plug-in reports
// it from its own threads; the player thread reads it without a lock.

#include "orvo/Object.h"
#include "vantel/Animation.h"

#include <atomic>
#include <cstdint>

namespace vantel::wx::preview {

class CBufferedExtractorListener : public orvo::CObject, public vantel::IBufferedExtractorListener {
public:
    CBufferedExtractorListener();

    // The plug-in's operations; any thread.
    void clearFlag(std::int32_t unused) override;
    void report(std::int32_t unused, std::int32_t filled, std::int32_t capacity) override;
    void setFlag(std::int32_t unused) override;

    // Disabled, the listener answers a full buffer. Any thread.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // (filled, capacity) as last reported; (20, 20) while disabled. Any
    // thread.
    void getBufferLevel(std::int32_t& filled, std::int32_t& capacity) const;
    bool getFlag() const { return m_flag; }
    // How many reports came so far (it wraps). Any thread.
    std::uint32_t getReportCount() const { return m_reports; }

private:
    std::atomic<std::int32_t> m_filled{0};
    std::atomic<std::int32_t> m_capacity{0};
    std::atomic<std::uint32_t> m_reports{0};
    std::atomic<bool> m_flag{true};
    std::atomic<bool> m_enabled{true};
};

} // namespace vantel::wx::preview
