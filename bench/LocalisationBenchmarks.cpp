// The message-key localiser against plain standard containers: a key lookup
// through orvo::localizeText with the shipped packs loaded against a
// std::unordered_map<std::u16string, std::u16string> lookup of the same keys,
// and the start-up language switch over the seven modules against reading
// the same pack files' bytes. After the runs a summary gives the time ratio
// ours / peer for each pair.

#include "chf/ResourceFile.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Each name serves twice: with a "-" added as the prefix of the pack files, and as the module
// under which findPacks looks them up.
const char* const kModules[] = {"Halvern", "Sarnic", "Gandrik", "graphics", "orvo", "wxwidgets", "common"};
const char* const kLanguage = "de-de";

wxString languageFolder()
{
    // The macro has to be a string literal, because it is joined to "/lang" at compile time.
    return wxString::FromUTF8(VELMORA_DATA_DIR "/lang");
}

// Returns a new manager that knows the catalogues but has had no language set, so each caller
// chooses when to pay for the switch.
orvo::P<wxutil::CLocaleManager> makeManager()
{
    auto manager = halv::createLocaleManager();
    for (const char* module : kModules)
        manager->addCatalogue(languageFolder(), wxString(module) + "-", module);
    return manager;
}

// The packs the switch to kLanguage loads, and their entries.
struct Shipped {
    std::vector<std::string> files;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
};

// Collected on the first call and kept until the program ends, so references to it stay valid. The
// benchmarks call it ahead of their timed loops, which keeps this work out of the results.
const Shipped& shipped()
{
    static const Shipped data = [] {
        Shipped out;
        auto manager = makeManager();
        for (const char* module : kModules) {
            const auto packs = manager->findPacks(module);
            const int best = packs->findBestPack(kLanguage);
            // A module without a pack that suits the language adds neither a file nor entries.
            if (best < 0)
                continue;
            const wxString path = packs->getPack(best)->getPath();
            out.files.push_back(path.utf8_string());
            chf::CResourceFile file;
            const orvo::String utf16 = wxutil::fromWxString(path).toUTF16();
            // getDataSize counts bytes, hence the division: 20 bytes are 10 UTF-16 units. The copy
            // also supplies the terminator that read gets through c_str.
            const std::u16string text(static_cast<const char16_t*>(utf16->getData()),
                                      static_cast<size_t>(utf16->getDataSize()) / sizeof(char16_t));
            file.read(text.c_str());
            chf::CResourceFile::CStringIterator it(file.getStringTable());
            // A null text is stored as an empty one, since a std::u16string can't be built from a
            // null pointer.
            while (it.next())
                out.entries.emplace_back(it.getKey().get(), it.getText().get() ? it.getText().get() : u"");
        }
        return out;
    }();
    return data;
}

void oursKeyLookup(benchmark::State& state)
{
    // Static because the library calls this function several times while it looks for a suitable
    // iteration count; the manager is built only once.
    static auto manager = makeManager();
    manager->setLanguage(kLanguage, false);
    std::vector<orvo::String> keys;
    // Converts the keys beforehand, so that the loop times the lookup and not the making of
    // strings.
    for (const auto& entry : shipped().entries)
        keys.push_back(orvo::String::fromUTF16(entry.first.data(), static_cast<int>(entry.first.size())));
    const orvo::String fallback("default");
    size_t i = 0;
    for (auto _ : state) {
        orvo::String text = orvo::localizeText(keys[i], fallback);
        benchmark::DoNotOptimize(text);
        // Walks through all keys in turn instead of repeating one, in the same order as the peer
        // does.
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void peerKeyLookup(benchmark::State& state)
{
    // Where modules share a key, the map keeps the first entry. The key list below retains such
    // duplicates, so both sides still look up the same sequence.
    std::unordered_map<std::u16string, std::u16string> table(shipped().entries.begin(),
                                                             shipped().entries.end());
    std::vector<std::u16string> keys;
    for (const auto& entry : shipped().entries)
        keys.push_back(entry.first);
    const std::u16string fallback = u"default";
    size_t i = 0;
    for (auto _ : state) {
        auto found = table.find(keys[i]);
        // Copies the text found, so the peer also pays for handing out a value of its own.
        std::u16string text = found != table.end() ? found->second : fallback;
        benchmark::DoNotOptimize(text);
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Building the manager and registering the catalogues stay outside the loop; only setLanguage is
// timed.
void oursStartUpSwitch(benchmark::State& state)
{
    auto manager = makeManager();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->setLanguage(kLanguage, false));
}

// A lower mark for the switch: it opens and reads the files but parses nothing. shipped() has read
// the same files before, so the loop doesn't measure their very first read.
void peerReadPackBytes(benchmark::State& state)
{
    const auto& files = shipped().files;
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& path : files) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            total += bytes.str().size();
        }
        benchmark::DoNotOptimize(total);
    }
}

// The reporter pairs runs by these names: the prefix must be "ours/" or "peer/", and the rest must
// be equal.
BENCHMARK(oursKeyLookup)->Name("ours/key_lookup");
BENCHMARK(peerKeyLookup)->Name("peer/key_lookup");
BENCHMARK(oursStartUpSwitch)->Name("ours/startup_switch");
BENCHMARK(peerReadPackBytes)->Name("peer/startup_switch");

// The usual console output, then ours / peer for every pair of runs that
// differ only in their prefix.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Leaves out failed runs and the aggregates, such as mean or median, that come with
            // repetitions. Of several repetitions under one name, the last one stays.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%zu keys in %zu packs\n%-20s %14s\n", shipped().entries.size(), shipped().files.size(),
                    "operation", "ours / peer");
        for (const auto& [name, time] : m_times) {
            if (name.rfind("ours/", 0) != 0)
                continue;
            // Cuts off the five characters of "ours/": "ours/key_lookup" becomes "key_lookup" and
            // is matched with "peer/key_lookup". Times of 300 and 200 then print 1.50, and a value
            // above 1 means the peer was faster.
            const std::string rest = name.substr(5);
            auto other = m_times.find("peer/" + rest);
            // The peer may be missing when a filter on the command line left it out; no ratio is
            // printed then.
            if (other != m_times.end() && other->second > 0)
                std::printf("%-20s %14.2f\n", rest.c_str(), time / other->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the options it knows, so whatever is left is a mistake and
    // stops the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
