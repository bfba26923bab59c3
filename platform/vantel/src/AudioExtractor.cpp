// The sound extractor of the preview: the show's sound as 16-bit stereo
// blocks, rendered ahead on a worker so that seconds of sound are ready right
// after start and after every seek.
#include "LastError.h"
#include "Objects.h"
#include "SoundStream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace vantel::plugin {
namespace {

// Puts a SoundStream behind two C function tables, one for the extractor the caller pulls from and
// one for the chunks it gets. The entry point checks and parses the sound record, then builds the
// extractor with its look-ahead. After that nextChunk takes blocks from the stream, while seek,
// rewind, pause and flush calls act on that same stream. A chunk shares ownership of its block, so
// its samples stay valid for as long as the chunk lives.
constexpr const char* kOperation = "Vantel_getAudioExtractor";
constexpr std::int64_t kBlockFrames = 4096;
// At 48000 frames a second this is 768000 frames, about 3 MB of 16-bit stereo.
constexpr double kAheadSeconds = 16.0;

class AudioChunk final : public RefCounted<AudioChunk, VantelAudioChunk> {
public:
    // The block must not be null, since the accessors dereference it unchecked; nextChunk filters
    // null out first.
    explicit AudioChunk(std::shared_ptr<const SoundBlock> block)
        : RefCounted(&table), m_block(std::move(block))
    {
    }

private:
    static const SoundBlock& block(const VantelAudioChunk* c)
    {
        return *static_cast<const AudioChunk*>(c)->m_block;
    }
    static const void* data(const VantelAudioChunk* c) { return block(c).samples.data(); }
    static std::size_t size(const VantelAudioChunk* c)
    {
        // In bytes, whereas sampleCount counts single values of both channels: 4096 stereo frames
        // are 8192 samples and 16384 bytes.
        return block(c).samples.size() * sizeof(std::int16_t);
    }
    static std::int32_t channels(const VantelAudioChunk*) { return 2; }
    static std::int32_t bits(const VantelAudioChunk*) { return 16; }
    static const std::int16_t* samples(const VantelAudioChunk* c) { return block(c).samples.data(); }
    static std::int32_t sampleCount(const VantelAudioChunk* c)
    {
        return std::int32_t(block(c).samples.size());
    }
    // The entries are positional. channels and bits have the same signature, so swapping them
    // would still compile.
    static constexpr VantelAudioChunkFunctions table = {&addRef,   &release, &data,    &size,
                                                        &channels, &bits,    &samples, &sampleCount};

    std::shared_ptr<const SoundBlock> m_block;
};

class AudioExtractor final : public RefCounted<AudioExtractor, VantelAudioExtractor> {
public:
    AudioExtractor(SoundShow show, std::int64_t aheadFrames)
        : RefCounted(&table), m_stream(std::move(show), kBlockFrames, aheadFrames)
    {
    }

private:
    static AudioExtractor& self(VantelAudioExtractor* e) { return *static_cast<AudioExtractor*>(e); }
    static const AudioExtractor& self(const VantelAudioExtractor* e)
    {
        return *static_cast<const AudioExtractor*>(e);
    }

    // Boundaries of the C interface: nothing is thrown through them.
    static VantelAudioChunk* nextChunk(VantelAudioExtractor* e)
    {
        try {
            // A null block is passed on as a null chunk without setting the last error; only the
            // failed allocation below sets it.
            std::shared_ptr<const SoundBlock> block = self(e).m_stream.next();
            if (!block)
                return nullptr;
            return new AudioChunk(std::move(block));
        } catch (const std::bad_alloc&) {
            setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "VantelAudioExtractor::nextChunk");
            return nullptr;
        }
    }
    // The message is not looked at: whatever is posted flushes the stream.
    static void postMessage(VantelAudioExtractor* e, VantelMessage*) { self(e).m_stream.flush(); }
    static void start(VantelAudioExtractor* e) { self(e).m_stream.setPaused(false); }
    static void halt(VantelAudioExtractor* e) { self(e).m_stream.setPaused(true); }
    static std::int32_t hasMore(const VantelAudioExtractor* e) { return self(e).m_stream.atEnd() ? 0 : 1; }
    static void rewind(VantelAudioExtractor* e) { self(e).m_stream.seek(0); }
    static void seek(VantelAudioExtractor* e, double time)
    {
        SoundStream& stream = self(e).m_stream;
        const double frame = time * stream.rate();
        // Limiting to the length before rounding keeps a huge time from overflowing the integer.
        // Negative times and NaN fail the comparison and go to frame 0. At 48000, 1.5 s becomes
        // frame 72000.
        stream.seek(frame > 0 ? std::llround(std::min(frame, double(stream.length()))) : 0);
    }
    static double getTime(const VantelAudioExtractor* e)
    {
        const SoundStream& stream = self(e).m_stream;
        // Converted to double first so the seconds keep their fraction: 72000 at 48000 gives 1.5.
        return double(stream.position()) / stream.rate();
    }
    static std::int32_t getSampleRate(const VantelAudioExtractor* e) { return self(e).m_stream.rate(); }
    static double getDuration(const VantelAudioExtractor* e)
    {
        const SoundStream& stream = self(e).m_stream;
        return double(stream.length()) / stream.rate();
    }
    static constexpr VantelAudioExtractorFunctions table = {&addRef, &release, &nextChunk,     &postMessage,
                                                            &start,  &halt,    &hasMore,       &rewind,
                                                            &seek,   &getTime, &getSampleRate, &getDuration};

    SoundStream m_stream;
};

} // namespace

// Outside the unnamed namespace, so other sources can call it; errors are therefore recorded under
// the caller's operation name. Use show only after a true result.
bool readSoundRecord(const VantelSoundRecord* sound, const char* operation, SoundShow& show)
{
    if (!sound || !sound->infile) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, "no sound record or infile text", operation);
        return false;
    }
    // Both limits are accepted. Checking before the parse means readSoundShow gets only rates in
    // this range.
    if (sound->sampleRate < 8000 || sound->sampleRate > 192000) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT,
                     "sample rate out of range (8000 to 192000): " + std::to_string(sound->sampleRate),
                     operation);
        return false;
    }
    try {
        show = readSoundShow(sound->infile, sound->sampleRate);
        return true;
    } catch (const SoundShowError& e) {
        setLastError(VANTEL_ERROR_INVALID_ARGUMENT, std::string("bad sound description: ") + e.what(),
                     operation);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", operation);
    }
    return false;
}

} // namespace vantel::plugin

using namespace vantel::plugin;

extern "C" VANTEL_API VantelAudioExtractor* Vantel_getAudioExtractor(int32_t /*reserved*/,
                                                                     VantelContext* /*context*/,
                                                                     const VantelSoundRecord* sound,
                                                                     int32_t /*flag1*/, int32_t /*flag2*/)
{
    SoundShow show;
    if (!readSoundRecord(sound, kOperation, show))
        return nullptr;
    try {
        // Worked out in its own statement because the next one moves show away, and the order in
        // which arguments are evaluated is not fixed.
        const auto ahead = std::int64_t(kAheadSeconds * show.rate);
        return new AudioExtractor(std::move(show), ahead);
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", kOperation);
    } catch (const std::system_error& e) {
        // std::thread reports a thread that cannot be started as a system_error.
        setLastError(VANTEL_ERROR_INTERNAL, std::string("cannot start the sound worker: ") + e.what(),
                     kOperation);
    }
    return nullptr;
}
