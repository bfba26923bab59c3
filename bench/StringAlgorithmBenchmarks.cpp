// orvo::String against std::u16string for case-insensitive search and for
// replacing every occurrence of a text, on 1 KB and 1 MB texts. Registered
// with the "orvo/" and "std/" prefixes, so the string benchmark's summary
// gives the time ratio of each pair.

#include "orvo/String.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <map>
#include <string>

namespace {

// Mostly ASCII with some Latin-1 and BMP characters; the case-insensitive
// needle only at the very end.
const std::u16string& mixedText(size_t units)
{
    // Each size is built once and kept for the whole run. Map nodes never move, so a returned
    // reference stays valid when another size is added.
    static std::map<size_t, std::u16string> texts;
    std::u16string& text = texts[units];
    if (text.empty()) {
        static const char16_t* const fragments[] = {u"The quick brown fox ", u"Caf\u00E9 ", u"\u20AC42 ",
                                                    u"jumps over ", u"THE LAZY DOG. "};
        // units must be at least 16, or the unsigned subtraction wraps round. Whole fragments are
        // added, so the length only comes near the request: for 512 the loop stops at 506 units
        // and the seven-unit ending makes 513.
        for (size_t i = 0; text.size() < units - 16; ++i) {
            text += fragments[i % std::size(fragments)];
        }
        text += u"needle\u00E9";
    }
    return text;
}

// Every letter differs in case from the ending of mixedText, the accented one included, so an
// exact comparison would not match there.
const char16_t* const kUpperNeedle = u"NEEDLE\u00C9";

orvo::String orvoText(benchmark::State& state)
{
    const std::u16string& text = mixedText(static_cast<size_t>(state.range(0)));
    return orvo::String::fromUTF16(text.data(), static_cast<int>(text.size()));
}

void setBytes(benchmark::State& state)
{
    // The argument counts UTF-16 units, hence the factor of two: 512 gives 1,024 bytes per
    // iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0) * 2));
}

void orvoFindNoCase(benchmark::State& state)
{
    orvo::String s = orvoText(state);
    for (auto _ : state) {
        orvo::StringPosition p = s->findNoCase(kUpperNeedle, 0);
        benchmark::DoNotOptimize(p);
    }
    setBytes(state);
}

void stdFindNoCase(benchmark::State& state)
{
    const std::u16string& s = mixedText(static_cast<size_t>(state.range(0)));
    std::u16string needle(kUpperNeedle);
    auto same = [](char16_t a, char16_t b) {
        // Equal units skip the two towlower calls, whose result depends on the current C locale.
        return a == b || std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
    };
    for (auto _ : state) {
        auto p = std::search(s.begin(), s.end(), needle.begin(), needle.end(), same);
        benchmark::DoNotOptimize(p);
    }
    setBytes(state);
}

void orvoReplaceAll(benchmark::State& state)
{
    orvo::String s = orvoText(state);
    for (auto _ : state) {
        orvo::String replaced = s.replace(u"fox", u"cat\u00E9");
        benchmark::DoNotOptimize(replaced->getData());
    }
    setBytes(state);
}

void stdReplaceAll(benchmark::State& state)
{
    const std::u16string& s = mixedText(static_cast<size_t>(state.range(0)));
    const std::u16string what = u"fox";
    const std::u16string with = u"cat\u00E9";
    for (auto _ : state) {
        std::u16string out;
        // Each match grows the text by one unit and comes once in 54 units, so a sixteenth extra
        // avoids reallocation: 513 units with 10 matches need 523, and 545 are reserved.
        out.reserve(s.size() + s.size() / 16);
        size_t from = 0;
        for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, from)) {
            // Copies the stretch between two matches. The first "fox" is at 16, so units 0 to 15
            // go out and from becomes 19.
            out.append(s, from, at - from);
            out += with;
            from = at + what.size();
        }
        // Copies what follows the last match, or the whole text if there was none.
        out.append(s, from, std::u16string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}

void orvoReplaceAllNoCase(benchmark::State& state)
{
    orvo::String s = orvoText(state);
    for (auto _ : state) {
        // Matches both "The" and "THE", so there are two replacements per round of five fragments.
        orvo::P<orvo::IString> replaced = s->replaceAllNoCase(u"THE", u"a");
        benchmark::DoNotOptimize(replaced->getData());
    }
    setBytes(state);
}

constexpr int64_t kSmall = 1 << 9;  // 1 KB of UTF-16
constexpr int64_t kLarge = 1 << 19; // 1 MB of UTF-16

BENCHMARK(orvoFindNoCase)->Name("orvo/find_nocase")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(stdFindNoCase)->Name("std/find_nocase")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(orvoReplaceAll)->Name("orvo/replace_all")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(stdReplaceAll)->Name("std/replace_all")->Arg(kSmall)->Arg(kLarge);
// Has no "std/" partner here, so it gets no ratio.
BENCHMARK(orvoReplaceAllNoCase)->Name("orvo/replace_all_nocase")->Arg(kSmall)->Arg(kLarge);

} // namespace
