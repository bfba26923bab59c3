/*
 * Stores the last reported buffer level, a flag and a count of the reports, ignoring the first
 * argument of each call.
 */
#include "vantel/wx/preview/BufferedExtractorListener.h"

namespace vantel::wx::preview {

CBufferedExtractorListener::CBufferedExtractorListener() = default;

void CBufferedExtractorListener::clearFlag(std::int32_t)
{
    m_flag = false;
}

void CBufferedExtractorListener::report(std::int32_t, std::int32_t filled, std::int32_t capacity)
{
    m_filled = filled;
    m_capacity = capacity;
    ++m_reports;
}

void CBufferedExtractorListener::setFlag(std::int32_t)
{
    m_flag = true;
}

void CBufferedExtractorListener::getBufferLevel(std::int32_t& filled, std::int32_t& capacity) const
{
    // While not enabled it tells of a full buffer, 20 of 20, whatever was reported.
    if (!m_enabled) {
        filled = 20;
        capacity = 20;
        return;
    }
    filled = m_filled;
    capacity = m_capacity;
}

} // namespace vantel::wx::preview
