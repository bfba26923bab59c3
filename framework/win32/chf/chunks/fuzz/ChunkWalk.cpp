/*
 * Drives the chunk reader and writer with arbitrary bytes and checks rules that must hold for any
 * input. One entry point walks every chunk it can reach, reading each payload raw, as texts and as
 * nested chunks; the other grows a nested chunk, shrinks it again and compares the whole file with
 * a separately computed image. CChunkError is the accepted answer to malformed input, while a
 * failed check throws std::logic_error, which the handlers here let through.
 */
#include "ChunkWalk.h"

#include "chf/ChunkError.h"
#include "chf/ChunkFile.h"
#include "chf/MemoryStream.h"
#include "chf/WideText.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace chf::fuzz {

namespace {

// Throws a type unrelated to CChunkError, so a failed check inside a try block is not counted as a
// refusal.
void require(bool condition, const char* what)
{
    if (!condition)
        throw std::logic_error(what);
}

void readPayload(CChunkStream& stream, WalkResult& result)
{
    unsigned char buffer[251];
    for (int64_t left = stream.getSize(); left > 0;) {
        // Reads in pieces of at most 251 bytes: a payload of 600 is read as 251, 251 and 98.
        const auto count = static_cast<uint32_t>(std::min<int64_t>(left, sizeof buffer));
        stream.read(buffer, count);
        left -= count;
    }
    require(stream.getPosition() == stream.getSize(), "position after reading the payload");
    try {
        // The position is at the end, so even one byte must be refused. Each payload that gets
        // this far therefore adds one refusal, even in a well-formed file.
        stream.read(buffer, 1);
        require(false, "a read past the payload was not refused");
    } catch (const CChunkError&) {
        ++result.refusals;
    }

    stream.setPosition(0);
    CWideText text;
    try {
        // An empty payload skips the loop. Otherwise texts are read until the payload is used up
        // or one does not fit.
        while (stream.getPosition() < stream.getSize()) {
            text.read(stream);
            require(text.hash() == 0 || !text.isAbsent(), "hash of an absent text");
        }
    } catch (const CChunkError&) {
        ++result.refusals;
    }
}

void walk(CChunkIterator& chunks, WalkResult& result)
{
    for (;;) {
        try {
            if (!chunks.next()) {
                // The end must be lasting: asking again may not find a chunk.
                require(!chunks.next(), "next after the end found a chunk");
                return;
            }
        } catch (const CChunkError&) {
            // A refusal ends only this level; the caller goes on with the next chunk of its own.
            ++result.refusals;
            return;
        }
        ++result.chunks;
        {
            auto stream = chunks.openStream();
            require(stream->getSize() == chunks.getLength(), "stream size differs from the chunk length");
            readPayload(*stream, result);
        }
        auto nested = chunks.openIterator();
        walk(*nested, result);
    }
}

// Adds to an eight-byte little-endian length in place. The whole number is rebuilt first so that
// carries work: bytes FE 00 plus 3 become 01 01.
void addToLength(std::string& bytes, size_t offset, uint64_t amount)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    value += amount;
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

WalkResult walkChunkFile(std::string_view bytes)
{
    WalkResult result;
    auto stream = CMemoryStream::create(bytes);
    Ref<CChunkFile> file;
    try {
        file = CChunkFile::open(stream.get());
    } catch (const CChunkError&) {
        ++result.refusals;
        return result;
    }
    result.opened = true;
    walk(*file, result);
    return result;
}

void checkGrowAndShrink(std::string_view bytes)
{
    constexpr int maxDepth = 4;
    static const char added[] = "XYZ";
    std::string expected(bytes);
    // Set in the first block and used in the second, which must go down the same number of levels.
    // The loop counter of the same name below is a separate variable.
    size_t depth = 0;
    auto memory = CMemoryStream::create(bytes);
    {
        Ref<CChunkFile> file;
        try {
            file = CChunkFile::open(memory.get());
        } catch (const CChunkError&) {
            return;
        }
        // Keep every level open while the deepest one grows.
        std::vector<Ref<CChunkIterator>> levels;
        CChunkIterator* current = file.get();
        try {
            // Each step opens the first chunk of the current level. A refusal on the way only ends
            // the descent, and the levels opened so far are still used.
            for (int depth = 0; depth < maxDepth && current->next(); ++depth) {
                levels.push_back(current->openIterator());
                current = levels.back().get();
            }
        } catch (const CChunkError&) {
        }
        if (levels.empty())
            return;
        depth = levels.size();
        // The file's length field, then each chunk's, which sits 8 bytes before its payload.
        std::vector<size_t> lengthFields{8};
        for (const auto& level : levels)
            lengthFields.push_back(static_cast<size_t>(level->getStart() - 8));

        CChunkIterator& deepest = *levels.back();
        const int64_t end = deepest.getStart() + deepest.getSize();
        deepest.setPosition(deepest.getSize());
        deepest.write(added, 3);
        // The length fields all lie before the insertion point, so their offsets stay valid
        // afterwards.
        expected.insert(static_cast<size_t>(end), added, 3);
        for (size_t field : lengthFields)
            addToLength(expected, field, 3);

        // Closes from the deepest level outwards and the file last, so no level outlives the one
        // it was opened from, and everything is closed before the bytes are compared.
        while (!levels.empty()) {
            levels.back().reset();
            levels.pop_back();
        }
        file.reset();
    }
    require(memory->view() == expected, "growing a chunk changed the wrong bytes");

    {
        // The same stream is used again and may have been left at another position, so it is
        // rewound before the file is opened.
        memory->setPosition(0);
        auto file = CChunkFile::open(memory.get());
        std::vector<Ref<CChunkIterator>> levels;
        CChunkIterator* current = file.get();
        // The same path: the grown payload may make room for a chunk that did not fit before.
        while (levels.size() < depth) {
            require(current->next(), "the grown file lost a chunk");
            levels.push_back(current->openIterator());
            current = levels.back().get();
        }
        CChunkIterator& deepest = *levels.back();
        // The three added bytes are the last of the payload, so the removal starts at size - 3 and
        // reaches exactly to its end.
        deepest.setPosition(deepest.getSize() - 3);
        deepest.removeSpace(3);
        while (!levels.empty()) {
            levels.back().reset();
            levels.pop_back();
        }
        file.reset();
    }
    // Comparing with the input also proves that every enclosing length went back to its old value.
    require(memory->view() == bytes, "shrinking the chunk did not restore the file");
}

} // namespace chf::fuzz
