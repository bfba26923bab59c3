#pragma once

// Internal: reads the code points of a text forwards or backwards, decoding
// them in batches of 16 so that a walk costs one call into the encoding per
// batch instead of one per character.

#include "TextSpan.h"

namespace orvo::detail {

class CCodePointCursor {
public:
    static constexpr int kBatchSize = 16;

    // Forwards from the start.
    explicit CCodePointCursor(const TextSpan& text) : CCodePointCursor(text, StringPosition(), true) {}
    // From the origin (none: the end) towards the end or the start. A
    // backward cursor first delivers the character before the origin.
    CCodePointCursor(const TextSpan& text, StringPosition origin, bool forward)
        : m_text(text), m_length(text.length), m_forward(forward)
    {
        seek(origin);
    }

    // Moves to the position; the next call of next() delivers the character
    // at it (forwards) or before it (backwards).
    void seek(StringPosition p)
    {
        if (p.index < 0) {
            p = StringPosition(length(), m_text.size);
        }
        m_exhausted = false;
        if (m_forward && m_batchCount > 0) {
            int first = m_nextIndex - m_batchCount;
            int i = p.index - first;
            if (i >= 0 && i < m_batchCount && m_offsets[i] == p.offset) {
                m_batchIndex = i - 1;
                m_remaining = m_length >= 0 ? m_length - m_nextIndex : -1;
                return;
            }
        }
        m_batchCount = 0;
        m_batchIndex = -1;
        m_nextIndex = p.index;
        m_nextOffset = p.offset;
        if (m_forward) {
            m_remaining = m_length >= 0 ? m_length - p.index : -1;
        } else {
            m_remaining = p.index;
        }
    }

    // The next code point; false when the text is exhausted.
    bool next(CodePoint& c)
    {
        if (m_batchIndex + 1 < m_batchCount) {
            c = m_batch[++m_batchIndex];
            return true;
        }
        if (!refill()) {
            m_exhausted = true;
            return false;
        }
        m_batchIndex = 0;
        c = m_batch[0];
        return true;
    }

    // Position of the code point last delivered; none when exhausted.
    StringPosition position() const
    {
        if (m_exhausted || m_batchIndex < 0) {
            return StringPosition::none();
        }
        if (m_forward) {
            return StringPosition(m_nextIndex - m_batchCount + m_batchIndex, m_offsets[m_batchIndex]);
        }
        return StringPosition(m_nextIndex + m_batchCount - m_batchIndex - 1, m_offsets[m_batchIndex]);
    }

    // Forwards: the position just after the code point last delivered.
    StringPosition positionAfter() const
    {
        StringPosition p = position();
        return StringPosition(p.index + 1, m_offsets[m_batchIndex + 1]);
    }

    // Characters in the whole text, counted when not yet known.
    int length()
    {
        if (m_length < 0) {
            m_length = m_text.encoding->countChars(m_text.data, m_text.size, 0);
        }
        return m_length;
    }

private:
    bool refill()
    {
        if (m_remaining == 0) {
            return false;
        }
        int n = m_remaining < 0 || m_remaining > kBatchSize ? kBatchSize : m_remaining;
        int count = 0;
        if (m_forward) {
            int after = m_text.encoding->decodeChars(m_batch, n, count, m_text.data, m_text.size,
                                                     m_nextOffset, m_offsets);
            if (count == 0) {
                if (m_length < 0) {
                    m_length = m_nextIndex;
                }
                m_batchCount = 0;
                m_batchIndex = -1;
                return false;
            }
            m_offsets[count] = after;
            m_nextIndex += count;
            m_nextOffset = after;
        } else {
            int start = m_text.encoding->decodeCharsBackward(m_batch, n, count, m_text.data, m_text.size,
                                                             m_nextOffset, m_offsets);
            if (count == 0) {
                m_batchCount = 0;
                m_batchIndex = -1;
                return false;
            }
            m_nextIndex -= count;
            m_nextOffset = start;
        }
        if (m_remaining > 0) {
            m_remaining -= count;
        }
        m_batchCount = count;
        return true;
    }

    TextSpan m_text;
    int m_length;
    int m_remaining = -1;
    bool m_forward;
    bool m_exhausted = false;
    int m_batchIndex = -1;
    int m_batchCount = 0;
    int m_nextIndex = 0;
    int m_nextOffset = 0;
    CodePoint m_batch[kBatchSize];
    int m_offsets[kBatchSize + 1];
};

} // namespace orvo::detail
