#pragma once
// Internal: the sound of a show as the mixer plays it, read from the audio
// track list of an infile text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct VantelSoundRecord;

namespace vantel::plugin {

// One piece of sound placed on the show's timeline, in sample frames of the
// output rate. Positions are rounded to frames once, on the show's timeline.
struct SoundPiece {
    std::int64_t start = 0;  // first frame on the timeline
    std::int64_t length = 0; // frames
    std::string source;      // the source's text as written ("file:" URI or path); empty: silence
    double sourceStart = 0;  // seconds into the source
    std::int64_t fadeIn = 0; // frames
    std::int64_t fadeOut = 0;
};

struct SoundShow {
    std::int32_t rate = 0;
    std::int64_t length = 0;        // frames: the list's duration (else the last piece's end)
    std::vector<SoundPiece> pieces; // sorted by start
};

// A text that is no infile, or a show beyond the length limit.
struct SoundShowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The longest show the mixer plays.
constexpr double kMaxShowSeconds = 24.0 * 3600.0;

// Reads the first "audiotracklist" under the "infile" root. Pieces past the
// list's duration are cut there. Throws SoundShowError.
SoundShow readSoundShow(const std::string& infileText, std::int32_t rate);

// Checks a sound record and reads its show; false with the calling thread's
// last error set (naming `operation`).
bool readSoundRecord(const VantelSoundRecord* sound, const char* operation, SoundShow& show);

// The gain (0..1) of frame `at` (0 .. length-1) of a piece: linear ramps of
// the fades, the smaller of the two where they overlap.
double fadeGain(const SoundPiece& piece, std::int64_t at);

} // namespace vantel::plugin
