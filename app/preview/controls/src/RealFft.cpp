/*
 * Transforms real signals whose length n is a power of two to a spectrum and back, with tables
 * made once by the constructor. The spectrum holds real parts at 0 to n / 2 and, at n / 2 + k for
 * k from 1 to n / 2 - 1, the sums of the samples x[j] times sin(2 pi j k / n). forward followed by
 * inverse gives n times the input; rescale divides that out. From length 8 up both directions work
 * in m_buffer, so one object can serve just one call at a time.
 */
#include "vantel/wx/preview/RealFft.h"

#include <cmath>
#include <stdexcept>

namespace vantel::wx::preview {

// The 0.5 rounds the quotient of logarithms, which may come out just below a whole number. A
// length of 0 or less must skip the logarithm, since the check in the body runs after the
// initialisers.
CRealFft::CRealFft(std::int32_t length)
    : m_sqrt2Half(static_cast<float>(std::sqrt(2.0) * 0.5)), m_length(length),
      m_bits(length > 0
                 ? static_cast<std::int32_t>(std::floor(std::log(double(length)) / std::log(2.0) + 0.5))
                 : 0)
{
    // A power of two has a single bit set: 8 & 7 is 0, but 6 & 5 is 4.
    if (length < 1 || (length & (length - 1)) != 0)
        throw std::invalid_argument("the FFT length must be a power of two");

    // Counting in bit-reversed order: add the top bit, carry downwards.
    m_bitReverse.assign(std::size_t(1) << m_bits, 0);
    // For length 8 the table becomes 0, 4, 2, 6, 1, 5, 3, 7.
    std::int32_t reversed = 0;
    for (std::int32_t i = 1; i < length; ++i) {
        std::int32_t bit = length >> 1;
        while (((reversed ^= bit) & bit) == 0)
            bit >>= 1;
        m_bitReverse[i] = reversed;
    }

    if (m_bits > 3) {
        // Tables of 4, 8, 16 and so on lie end to end, the one for a level at levelLength - 4;
        // together they take length / 2 - 4 entries. Each covers a quarter circle, so the sine for
        // k is the cosine at half - k.
        m_cosines.assign(std::size_t(length / 2 - 4), 0.0f);
        const double pi = std::atan(1.0) * 4;
        for (int level = 3; level < m_bits; ++level) {
            const std::int32_t levelLength = 1 << (level - 1);
            float* cosines = m_cosines.data() + levelLength - 4;
            const double step = pi / (levelLength << 1);
            for (std::int32_t i = 0; i < levelLength; ++i)
                cosines[i] = static_cast<float>(std::cos(i * step));
        }
    }
    if (m_bits > 2)
        m_buffer.assign(std::size_t(length), 0.0f);
}

// f and x must not overlap: input is still read after output is written. Lengths 1, 2 and 4 are
// written out, as the general passes work in groups of 8.
void CRealFft::forward(float* f, const float* x)
{
    const std::int32_t n = m_length;
    if (m_bits == 0) {
        f[0] = x[0];
        return;
    }
    if (m_bits == 1) {
        f[0] = x[0] + x[1];
        f[1] = x[0] - x[1];
        return;
    }
    if (m_bits == 2) {
        f[1] = x[0] - x[2];
        f[3] = x[1] - x[3];
        const float b0 = x[0] + x[2];
        const float b2 = x[1] + x[3];
        f[0] = b0 + b2;
        f[2] = b0 - b2;
        return;
    }

    // The passes alternate between the output and the work buffer so that
    // the last one ends in the output.
    float* df = (m_bits & 1) ? m_buffer.data() : f;
    float* sf = (m_bits & 1) ? f : m_buffer.data();

    // First and second pass at once, over the input in bit-reversed order.
    for (std::int32_t i = 0; i < n; i += 4) {
        const std::int32_t r0 = m_bitReverse[i], r1 = m_bitReverse[i + 1];
        const std::int32_t r2 = m_bitReverse[i + 2], r3 = m_bitReverse[i + 3];
        float* d = df + i;
        d[1] = x[r0] - x[r1];
        d[3] = x[r2] - x[r3];
        const float s0 = x[r0] + x[r1];
        const float s2 = x[r2] + x[r3];
        d[0] = s0 + s2;
        d[2] = s0 - s2;
    }

    // Third pass.
    for (std::int32_t i = 0; i < n; i += 8) {
        sf[i] = df[i] + df[i + 4];
        sf[i + 4] = df[i] - df[i + 4];
        sf[i + 2] = df[i + 2];
        sf[i + 6] = df[i + 6];
        // The turn by 45 degrees, where cosine and sine are equal.
        float v = (df[i + 5] - df[i + 7]) * m_sqrt2Half;
        sf[i + 1] = df[i + 1] + v;
        sf[i + 3] = df[i + 1] - v;
        v = (df[i + 5] + df[i + 7]) * m_sqrt2Half;
        sf[i + 5] = v + df[i + 3];
        sf[i + 7] = v - df[i + 3];
    }

    // One pass per further level.
    for (int pass = 3; pass < m_bits; ++pass) {
        // A pass joins two spectra of count values each into one of twice that length.
        const std::int32_t count = 1 << pass;
        const std::int32_t half = count >> 1;
        const float* cosines = cosinesOf(pass);
        for (std::int32_t i = 0; i < n; i += count << 1) {
            const float* sf1r = sf + i;
            const float* sf2r = sf1r + count;
            float* dfr = df + i;
            float* dfi = dfr + count;
            // The extreme coefficients are real.
            dfr[0] = sf1r[0] + sf2r[0];
            dfi[0] = sf1r[0] - sf2r[0];
            dfr[half] = sf1r[half];
            dfi[half] = sf2r[half];
            // The others are pairs of conjugates.
            const float* sf1i = sf1r + half;
            const float* sf2i = sf1i + count;
            for (std::int32_t k = 1; k < half; ++k) {
                const float c = cosines[k];
                const float s = cosines[half - k];
                float v = sf2r[k] * c - sf2i[k] * s;
                // dfi[-k] is place count - k of the real half, so each step fills bin k and its
                // mirror count - k, first their real parts and then their imaginary ones.
                dfr[k] = sf1r[k] + v;
                dfi[-k] = sf1r[k] - v;
                v = sf2r[k] * s + sf2i[k] * c;
                dfi[k] = v + sf1i[k];
                dfi[count - k] = v - sf1i[k];
            }
        }
        float* swap = df;
        df = sf;
        sf = swap;
    }
}

// Undoes forward's passes in reverse order without halving, hence the factor n in the result. x
// must not overlap f.
void CRealFft::inverse(const float* f, float* x)
{
    const std::int32_t n = m_length;
    if (m_bits == 0) {
        x[0] = f[0];
        return;
    }
    if (m_bits == 1) {
        x[0] = f[0] + f[1];
        x[1] = f[0] - f[1];
        return;
    }
    if (m_bits == 2) {
        const float b0 = f[0] + f[2];
        const float b2 = f[0] - f[2];
        x[0] = b0 + f[1] * 2;
        x[2] = b0 - f[1] * 2;
        x[1] = b2 + f[3] * 2;
        x[3] = b2 - f[3] * 2;
        return;
    }

    // The spectrum is only read: the first pass writes elsewhere.
    const float* sf = f;
    float* df = (m_bits & 1) ? m_buffer.data() : x;
    float* spare = (m_bits & 1) ? x : m_buffer.data();

    for (int pass = m_bits - 1; pass >= 3; --pass) {
        const std::int32_t count = 1 << pass;
        const std::int32_t half = count >> 1;
        const float* cosines = cosinesOf(pass);
        for (std::int32_t i = 0; i < n; i += count << 1) {
            const float* sfr = sf + i;
            const float* sfi = sfr + count;
            float* df1r = df + i;
            float* df2r = df1r + count;
            df1r[0] = sfr[0] + sfi[0];
            df2r[0] = sfr[0] - sfi[0];
            df1r[half] = sfr[half] * 2;
            df2r[half] = sfi[half] * 2;
            float* df1i = df1r + half;
            float* df2i = df1i + count;
            for (std::int32_t k = 1; k < half; ++k) {
                df1r[k] = sfr[k] + sfi[-k];
                df1i[k] = sfi[k] - sfi[count - k];
                const float c = cosines[k];
                const float s = cosines[half - k];
                const float vr = sfr[k] - sfi[-k];
                const float vi = sfi[k] + sfi[count - k];
                df2r[k] = vr * c + vi * s;
                df2i[k] = vi * c - vr * s;
            }
        }
        // After the first pass sf leaves f for good, so the const_cast strips const from x or
        // m_buffer and not from the caller's spectrum. Later passes swap the two buffers.
        if (pass < m_bits - 1) {
            float* written = df;
            df = const_cast<float*>(sf);
            sf = written;
        } else {
            sf = df;
            df = spare;
        }
    }

    // Antepenultimate pass.
    for (std::int32_t i = 0; i < n; i += 8) {
        df[i] = sf[i] + sf[i + 4];
        df[i + 4] = sf[i] - sf[i + 4];
        df[i + 2] = sf[i + 2] * 2;
        df[i + 6] = sf[i + 6] * 2;
        df[i + 1] = sf[i + 1] + sf[i + 3];
        df[i + 3] = sf[i + 5] - sf[i + 7];
        const float vr = sf[i + 1] - sf[i + 3];
        const float vi = sf[i + 5] + sf[i + 7];
        df[i + 5] = (vr + vi) * m_sqrt2Half;
        df[i + 7] = (vi - vr) * m_sqrt2Half;
    }

    // Penultimate and last pass at once, into bit-reversed places.
    const std::int32_t* reverse = m_bitReverse.data();
    // Reads from df, which by now is m_buffer for every length that gets here; x is filled out of
    // order and could not be its own source.
    for (std::int32_t i = 0; i < n; i += 8, reverse += 8) {
        const float* s = df + i;
        for (int q = 0; q < 8; q += 4) {
            const float b0 = s[q] + s[q + 2];
            const float b2 = s[q] - s[q + 2];
            const float b1 = s[q + 1] * 2;
            const float b3 = s[q + 3] * 2;
            x[reverse[q]] = b0 + b1;
            x[reverse[q + 1]] = b0 - b1;
            x[reverse[q + 2]] = b2 + b3;
            x[reverse[q + 3]] = b2 - b3;
        }
    }
}

// Fits either side of the round trip. computeSpectrum applies it to the spectrum, so that a steady
// tone's level does not grow with n.
void CRealFft::rescale(float* values) const
{
    const float factor = 1.0f / static_cast<float>(m_length);
    for (std::int32_t i = 0; i < m_length; ++i)
        values[i] *= factor;
}

} // namespace vantel::wx::preview
