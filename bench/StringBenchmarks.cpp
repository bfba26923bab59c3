// orvo::String against std::u16string doing the same work: construction
// from UTF-8, conversion to UTF-16 and back, search and hashing, on 1 KB and
// 1 MB texts. After the runs a summary gives the time ratio orvo / std for
// each pair.

#include "orvo/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Mixed text: mostly ASCII, some Latin-1, BMP and supplementary characters;
// the needle only at the very end.
const std::string& sampleText(size_t bytes)
{
    // The cache lets both sides of a pair read the very same text, built before their timed loops
    // start.
    static std::map<size_t, std::string> texts;
    std::string& text = texts[bytes];
    if (text.empty()) {
        static const char* const fragments[] = {"The quick brown fox ",
                                                "caf\xC3\xA9 ",
                                                ("\xE2\x82\xAC"
                                                 "42 "), // split so that "42" is no hex escape
                                                "jumps over ",
                                                "\xF0\x9F\x98\x80 ",
                                                "the lazy dog. "};
        // bytes must be at least 16, or the unsigned subtraction wraps round. Only whole fragments
        // are added, so no UTF-8 sequence is cut: for 1,024 the loop stops at 1,012 bytes and the
        // nine-byte ending makes 1,021.
        for (size_t i = 0; text.size() < bytes - 16; ++i) {
            text += fragments[i % std::size(fragments)];
        }
        text += "needle\xE2\x82\xAC";
    }
    return text;
}

const char16_t* const kNeedle = u"needle\u20AC";

// Plain UTF-8 / UTF-16 converters for the std side (input is valid UTF-8).
std::u16string utf8ToUTF16(const std::string& in)
{
    std::u16string out;
    // An upper bound, so the loop never reallocates: sequences of one to three bytes give one
    // unit, and those of four bytes give two.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        char32_t c;
        int n;
        // The lead byte alone decides the sequence length. A stray continuation byte would land in
        // the two-byte branch, which is why the input has to be valid.
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if (b < 0xE0) {
            c = b & 0x1F;
            n = 2;
        } else if (b < 0xF0) {
            c = b & 0x0F;
            n = 3;
        } else {
            c = b & 0x07;
            n = 4;
        }
        for (int k = 1; k < n; ++k) {
            // Each continuation byte adds six bits. For E2 82 AC, c goes from 0x2 to 0x82 to
            // 0x20AC. The index is not checked against the end, so the last sequence must be
            // complete.
            c = (c << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
        }
        i += n;
        if (c >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two surrogates: U+1F600 becomes
            // 0xF600, whose upper part 0x3D gives D83D and whose lower part 0x200 gives DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16ToUTF8(const std::u16string& in)
{
    std::string out;
    // An estimate, not a bound, since a single unit can need three bytes. It is enough for
    // sampleText, which is mostly ASCII; other text may make the string grow.
    out.reserve(in.size() * 3 / 2);
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size()) {
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. A high surrogate in last place has no partner and is
            // encoded alone in three bytes.
            c = 0x10000 + ((c & 0x3FF) << 10) + (in[++i] & 0x3FF);
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // The lead byte carries the top bits and each following byte six more: U+00E9 gives C3
            // A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void setBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void orvoConstructUTF8(benchmark::State& state)
{
    const std::string& text = sampleText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The string is created and destroyed within the iteration, so the timing covers its
        // release as well as the conversion. stdConstructUTF8 does likewise.
        orvo::String s = orvo::String::fromUTF8(text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(s.get());
    }
    setBytes(state, text.size());
}

void stdConstructUTF8(benchmark::State& state)
{
    const std::string& text = sampleText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::u16string s = utf8ToUTF16(text);
        benchmark::DoNotOptimize(s.data());
    }
    setBytes(state, text.size());
}

void orvoRoundTrip(benchmark::State& state)
{
    const std::string& text = sampleText(static_cast<size_t>(state.range(0)));
    orvo::String s = orvo::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    for (auto _ : state) {
        // Both conversions are timed, but the UTF-8 source string is made once before the loop.
        orvo::String back = s.toUTF16().toUTF8();
        benchmark::DoNotOptimize(back->getData());
    }
    setBytes(state, text.size());
}

void stdRoundTrip(benchmark::State& state)
{
    const std::string& text = sampleText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string back = utf16ToUTF8(utf8ToUTF16(text));
        benchmark::DoNotOptimize(back.data());
    }
    setBytes(state, text.size());
}

void orvoFind(benchmark::State& state)
{
    const std::string& text = sampleText(static_cast<size_t>(state.range(0)));
    // Converted to UTF-16 ahead of the loop, so that only the search against the UTF-16 needle is
    // timed. The byte count still refers to the UTF-8 text.
    orvo::String s = orvo::String::fromUTF8(text.data(), static_cast<int>(text.size())).toUTF16();
    for (auto _ : state) {
        orvo::StringPosition p = s->find(kNeedle, 0);
        benchmark::DoNotOptimize(p);
    }
    setBytes(state, text.size());
}

void stdFind(benchmark::State& state)
{
    std::u16string s = utf8ToUTF16(sampleText(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        size_t p = s.find(kNeedle);
        benchmark::DoNotOptimize(p);
    }
    setBytes(state, static_cast<size_t>(state.range(0)));
}

void orvoHash(benchmark::State& state)
{
    const std::string& text = sampleText(static_cast<size_t>(state.range(0)));
    orvo::String s = orvo::String::fromUTF8(text.data(), static_cast<int>(text.size())).toUTF16();
    for (auto _ : state) {
        // The same string object is hashed in every iteration; its conversion to UTF-16 is not
        // timed.
        benchmark::DoNotOptimize(s->hashCode());
    }
    setBytes(state, text.size());
}

void stdHash(benchmark::State& state)
{
    std::u16string s = utf8ToUTF16(sampleText(static_cast<size_t>(state.range(0))));
    std::hash<std::u16string> hash;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hash(s));
    }
    setBytes(state, static_cast<size_t>(state.range(0)));
}

// Sizes in UTF-8 bytes, handed to sampleText, which needs at least 16.
constexpr int64_t kSmall = 1 << 10;
constexpr int64_t kLarge = 1 << 20;

// The names of a pair must agree after the prefix and their arguments must be equal, because
// CRatioReporter matches full run names such as "orvo/find/1024" and "std/find/1024".
BENCHMARK(orvoConstructUTF8)->Name("orvo/construct_utf8")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(stdConstructUTF8)->Name("std/construct_utf8")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(orvoRoundTrip)->Name("orvo/utf16_round_trip")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(stdRoundTrip)->Name("std/utf16_round_trip")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(orvoFind)->Name("orvo/find")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(stdFind)->Name("std/find")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(orvoHash)->Name("orvo/hash")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(stdHash)->Name("std/hash")->Arg(kSmall)->Arg(kLarge);

// Prints the usual console output, then the orvo / std time ratio of every
// pair of runs that differ only in their "orvo/" or "std/" prefix.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Leaves out failed runs and the aggregates (mean, median) that repetitions add.
            // Repetitions share one name, so the last one's time is kept.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // Time per iteration in the run's time unit. Both halves of a pair must use the
                // same unit for the ratio to mean anything; here all keep the default.
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        // The table can only be printed now, when the times of both partners have been collected.
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s\n", "operation/size", "orvo / std");
        for (const auto& [name, time] : m_times) {
            // True for names that do not start with "orvo/". The "std/" entries are skipped here
            // and reached only through the lookup below.
            if (name.rfind("orvo/", 0) != 0) {
                continue;
            }
            std::string rest = name.substr(5);
            auto other = m_times.find("std/" + rest);
            // A run without a partner, for instance when a filter left it out, gets no line, and a
            // zero time is never divided by. With 300 ns against 200 ns the line shows 1.50; below
            // 1 orvo is the faster.
            if (other != m_times.end() && other->second > 0) {
                std::printf("%-28s %14.2f\n", rest.c_str(), time / other->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own options out of argv, so whatever is left for the next check is
    // unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CRatioReporter reporter;
    // Passing the reporter puts it in place of the default console output; its Finalize prints the
    // ratios once all runs are done.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
