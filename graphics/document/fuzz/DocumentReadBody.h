#pragma once

// One pass of the document reader over untrusted bytes: parse them as XML
// and read the root as a graphic document through a base64 store, with a
// probe kind that asks the store for rich text, a picture and a memory
// block. Shared by the libFuzzer target and the mutation test; the framework
// errors a bad document ends with are caught here, anything else escapes.

#include <cstddef>
#include <cstdint>

namespace graphics::fuzz {

// Registers the probe kind's factory (once).
void registerProbeFactory();
// True when the bytes were a document that read without error.
bool readDocumentBytes(const std::uint8_t* data, std::size_t size);

} // namespace graphics::fuzz
