#pragma once
// Internal: the decoders used so far, for the decode-info debug text.

#include <string>

namespace vantel::plugin {

// Counts one use of a decoder node (e.g. "kvo.avdecoder" in
// "kvo_avdecoder.dll") for a codec; never throws.
void recordDecoderUse(const std::string& decoder, const std::string& dll, const std::string& codec,
                      bool licenseFree) noexcept;

} // namespace vantel::plugin
