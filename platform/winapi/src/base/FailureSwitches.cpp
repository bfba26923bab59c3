// Failure switches for tests: which calls are to fail, with which error.

#include "base/FailureSwitches.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace winapi::detail {
namespace {

// The flag mirrors whether codes is non-empty. It is written under the mutex but read without it,
// so calls with no switch set skip the lock and the string building.
struct SwitchTable {
    std::mutex mutex;
    std::map<std::pair<std::string, std::u16string>, DWORD, std::less<>> codes;
    std::atomic<bool> any{false};
};

SwitchTable& switches()
{
    // Never deleted, so calls made while static destructors run still find a live table.
    static SwitchTable* table = new SwitchTable;
    return *table;
}

// Class names and such compare without regard to ASCII case.
std::u16string folded(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return out;
}

} // namespace

// Looks for the exact detail first and then for the entry with an empty detail, so a specific
// switch wins over the general one. The detail ignores ASCII case, but the function name must
// match exactly.
DWORD requestedFailure(std::string_view function, std::u16string_view detail)
{
    SwitchTable& table = switches();
    if (!table.any.load(std::memory_order_acquire))
        return 0;
    std::lock_guard lock(table.mutex);
    auto it = table.codes.find(std::make_pair(std::string(function), folded(detail)));
    if (it != table.codes.end())
        return it->second;
    it = table.codes.find(std::make_pair(std::string(function), std::u16string()));
    return it == table.codes.end() ? 0 : it->second;
}

void setRequestedFailure(std::string function, std::u16string detail, DWORD code)
{
    SwitchTable& table = switches();
    std::lock_guard lock(table.mutex);
    auto key = std::make_pair(std::move(function), folded(detail));
    // Zero is never stored, because requestedFailure returns it to mean that no failure is wanted.
    if (code)
        table.codes[std::move(key)] = code;
    else
        table.codes.erase(key);
    table.any.store(!table.codes.empty(), std::memory_order_release);
}

namespace {

struct CallLogTable {
    std::mutex mutex;
    std::vector<std::string> functions;
    std::vector<CallRecord> records;
    std::atomic<bool> any{false};
};

CallLogTable& callLog()
{
    static CallLogTable* table = new CallLogTable;
    return *table;
}

} // namespace

void noteCall(std::string_view function, long long argument)
{
    CallLogTable& table = callLog();
    // A call that passes this check just as the log is switched off records nothing, since the
    // names are searched again under the lock.
    if (!table.any.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(table.mutex);
    for (const std::string& name : table.functions)
        if (name == function) {
            // Returning at the first match keeps a name listed twice from recording the call
            // twice.
            table.records.push_back({std::string(function), argument});
            return;
        }
}

// Replaces the list of names and drops records not yet taken; an empty list turns logging off.
void setCallLog(std::vector<std::string> functions)
{
    CallLogTable& table = callLog();
    std::lock_guard lock(table.mutex);
    table.functions = std::move(functions);
    table.records.clear();
    table.any.store(!table.functions.empty(), std::memory_order_release);
}

// Hands over the records and leaves the log empty but still on, so later calls to the same
// functions go into the next batch.
std::vector<CallRecord> takeCallLog()
{
    CallLogTable& table = callLog();
    std::lock_guard lock(table.mutex);
    return std::exchange(table.records, {});
}

void clearRequestedFailures()
{
    SwitchTable& table = switches();
    std::lock_guard lock(table.mutex);
    table.codes.clear();
    table.any.store(false, std::memory_order_release);
}

} // namespace winapi::detail
