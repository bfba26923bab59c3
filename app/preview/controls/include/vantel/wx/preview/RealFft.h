#pragma once

// A real-input FFT of one power-of-two length N, in place of a complex one
// of the same length. The spectrum layout: the real parts of bins 0 to N/2
// in f[0 .. N/2], the imaginary parts of bins 1 to N/2 - 1 in
// f[N/2 + 1 .. N - 1]. Neither transform is scaled: inverse(forward(x)) is
// N x. Any thread; one object is used by one thread at a time (the passes
// share its work buffer).

#include <cstdint>
#include <vector>

namespace vantel::wx::preview {

class CRealFft {
public:
    // N must be a power of two of at least 1 (else std::invalid_argument).
    explicit CRealFft(std::int32_t length);

    // x: N samples, left unchanged; f: N values of the spectrum.
    void forward(float* f, const float* x);
    // f: N values of a spectrum, left unchanged; x: N samples.
    void inverse(const float* f, float* x);
    // Multiplies N values by 1/N.
    void rescale(float* values) const;

    std::int32_t getLength() const { return m_length; }
    std::int32_t getBits() const { return m_bits; }
    const std::vector<std::int32_t>& getBitReverse() const { return m_bitReverse; }
    // N/2 - 4 cosines, none while bits <= 3.
    const std::vector<float>& getCosines() const { return m_cosines; }
    // N floats, none while bits <= 2.
    std::size_t getBufferSize() const { return m_buffer.size(); }

private:
    // The cosines of the pass over blocks of 2^level values.
    const float* cosinesOf(int level) const { return m_cosines.data() + (1 << (level - 1)) - 4; }

    std::vector<std::int32_t> m_bitReverse;
    std::vector<float> m_cosines;
    float m_sqrt2Half;
    std::int32_t m_length;
    std::int32_t m_bits;
    std::vector<float> m_buffer;
};

} // namespace vantel::wx::preview
