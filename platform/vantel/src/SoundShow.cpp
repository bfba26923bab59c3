// The audio track list of an infile: tracks of "audio" items (a source or
// "silent") and "loop" items that repeat one item over their track.
#include "SoundShow.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace vantel::plugin {
namespace {

// Bounds that keep a hostile text from making the mixer's list huge.
constexpr std::size_t kMaxPieces = 200'000;
// Loops nested eight deep still expand. A ninth one is dropped without an error, unlike the piece
// limit, which throws.
constexpr int kMaxLoopNesting = 8;

// "%lf" semantics: leading blanks skipped, text after the number ignored; a
// missing or non-numeric attribute keeps `fallback`.
double number(const TiXmlElement& element, const char* name, double fallback)
{
    const char* text = element.Attribute(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan" and gives infinity on overflow. Rejecting them here lets
    // callers compare and round the result without a check of their own.
    if (end == text || !std::isfinite(value))
        return fallback;
    return value;
}

class Reader {
public:
    explicit Reader(std::int32_t rate) : m_rate(rate) {}

    std::int64_t frame(double seconds) const { return std::llround(seconds * m_rate); }

    // The item of a track (or loop) that starts at `start` and fills `length`
    // seconds.
    void place(const TiXmlElement& item, double start, double length, int nesting)
    {
        const std::string name = item.ValueStr();
        if (name == "audio") {
            placeAudio(item, start, length);
        } else if (name == "loop") {
            const TiXmlElement* inner = item.FirstChildElement();
            if (!inner || nesting >= kMaxLoopNesting)
                return;
            // The step of the loop below comes from the inner item. A missing or zero duration
            // would never advance it, so such a loop is left out.
            const double itemLength = number(*inner, "duration", 0);
            if (!(itemLength > 0) || !(length > 0))
                return;
            // A 2 s item in a 5 s loop is placed at 0, 2 and 4, the last one cut to 1 s. The
            // tolerance keeps rounding error in `at` from adding a sliver at the end.
            for (double at = 0; at < length - 1e-9; at += itemLength)
                place(*inner, start + at, std::min(itemLength, length - at), nesting + 1);
        }
        // Other items carry no sound.
    }

    // Moves the pieces out, so a reader is spent after this call.
    SoundShow finish(double listDuration)
    {
        SoundShow show;
        show.rate = m_rate;
        std::int64_t end = 0;
        for (const SoundPiece& piece : m_pieces)
            end = std::max(end, piece.start + piece.length);
        // A positive list duration wins even when pieces end later. With no pieces and no duration
        // the length is 0.
        show.length = listDuration > 0 ? frame(listDuration) : end;
        // Stable, so pieces that start on the same frame keep the order of the text.
        std::stable_sort(m_pieces.begin(), m_pieces.end(),
                         [](const SoundPiece& a, const SoundPiece& b) { return a.start < b.start; });
        show.pieces = std::move(m_pieces);
        return show;
    }

private:
    void placeAudio(const TiXmlElement& item, double start, double length)
    {
        // With both lengths known the shorter wins; otherwise the known one stands in for the
        // other. An own length of 3 in a track without a duration gives 3, and two zeros give 0,
        // which is dropped below.
        const double own = number(item, "duration", 0);
        if (own > 0 && length > 0)
            length = std::min(own, length);
        else
            length = std::max(own, length);
        const char* src = item.Attribute("src");
        if (!(length > 0) || !src || !*src || strcasecmp(src, "silent") == 0)
            return;
        if (m_pieces.size() >= kMaxPieces)
            throw SoundShowError("too many sound pieces");
        SoundPiece piece;
        piece.start = frame(start);
        // Both ends are rounded and then subtracted, so neighbours meet without gap or overlap. At
        // 44100 Hz, items of 0.0001 s (4.41 frames) start at 0, 4 and 9: the second gets 5 frames,
        // where rounding its own length would give 4.
        piece.length = frame(start + length) - piece.start;
        if (piece.length <= 0)
            return;
        piece.source = src;
        piece.sourceStart = std::max(0.0, number(item, "starttime", 0));
        // Each fade may cover the whole piece but no more; fadeGain settles the overlap.
        piece.fadeIn =
            std::clamp<std::int64_t>(std::llround(number(item, "fade-in", 0) * m_rate), 0, piece.length);
        piece.fadeOut =
            std::clamp<std::int64_t>(std::llround(number(item, "fade-out", 0) * m_rate), 0, piece.length);
        m_pieces.push_back(std::move(piece));
    }

    std::int32_t m_rate;
    std::vector<SoundPiece> m_pieces;
};

} // namespace

SoundShow readSoundShow(const std::string& infileText, std::int32_t rate)
{
    TiXmlDocument document;
    document.Parse(infileText.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root)
        throw SoundShowError(std::string("the infile text does not parse: ") +
                             (document.Error() ? document.ErrorDesc() : "no root element"));
    const TiXmlElement* list =
        root->ValueStr() == "audiotracklist" ? root : root->FirstChildElement("audiotracklist");
    Reader reader(rate);
    double listDuration = 0;
    if (list) {
        listDuration = number(*list, "duration", 0);
        if (listDuration > kMaxShowSeconds)
            throw SoundShowError("the show is longer than 24 hours");
        for (const TiXmlElement* track = list->FirstChildElement("track"); track;
             track = track->NextSiblingElement("track")) {
            // Only the first element of a track is placed.
            const TiXmlElement* item = track->FirstChildElement();
            if (!item)
                continue;
            const double start = number(*track, "start", 0);
            const double length = number(*track, "duration", 0);
            if (std::fabs(start) > kMaxShowSeconds || length > kMaxShowSeconds)
                continue;
            reader.place(*item, start, length, 0);
        }
    }
    SoundShow show = reader.finish(listDuration);
    // Checked again because without a list duration the length comes from the pieces: a track at
    // 86000 s lasting 1000 s passes the test above but ends past 86400.
    if (show.length > std::llround(kMaxShowSeconds * rate))
        throw SoundShowError("the show is longer than 24 hours");
    return show;
}

// Half-frame offsets centre the ramp on the frames: a fade-in of 4 gives 0.125, 0.375, 0.625 and
// 0.875, and a fade-out mirrors it. A fade of 0 skips its branch, so nothing divides by zero.
double fadeGain(const SoundPiece& piece, std::int64_t at)
{
    double gain = 1.0;
    if (at < piece.fadeIn)
        gain = (double(at) + 0.5) / double(piece.fadeIn);
    const std::int64_t fromEnd = piece.length - 1 - at;
    if (fromEnd < piece.fadeOut)
        gain = std::min(gain, (double(fromEnd) + 0.5) / double(piece.fadeOut));
    return std::clamp(gain, 0.0, 1.0);
}

} // namespace vantel::plugin
