/*
 * Answers TWAIN calls from a script held in one process-wide state and keeps a record of the
 * calls. A test installs a script, lets the program call the entry point, then reads the record
 * back. A status query is answered before recording, so it leaves no trace in the list. Other
 * calls are recorded first and then dispatched by argument type, with return codes taken from
 * queues per triplet. The condition of the last answer is kept beside the state for the next
 * status query.
 */
#include "twainfake/FakeSourceManager.h"

#include "twain/HostMemory.h"

#include <algorithm>
#include <cstring>

using namespace twain;

namespace twainfake {

namespace {

// The installed script is consumed as calls arrive: code queues and the event queue lose their
// front entry with each use.
struct State {
    Script script;
    std::vector<Call> calls;
    int events = 0;
};

// A function-local static is built on first use, so the state exists even when the first caller
// runs during static initialisation.
State& state()
{
    static State s;
    return s;
}

TW_UINT16 s_lastCondition = TWCC_SUCCESS;

// Takes the next code off the triplet's queue, or returns `otherwise` when the triplet has no
// queue or an empty one. With {1, 3} queued, three calls return 1, 3 and then `otherwise`.
TW_UINT16 scriptedCode(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 otherwise)
{
    auto& codes = state().script.codes;
    auto it = codes.find(Triplet(dg, dat, msg));
    if (it == codes.end() || it->second.empty()) {
        return otherwise;
    }
    const TW_UINT16 code = it->second.front();
    it->second.pop_front();
    return code;
}

// The scripted code of the call, remembering the condition for DAT_STATUS.
TW_UINT16 answer(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg)
{
    const TW_UINT16 code = scriptedCode(dg, dat, msg, TWRC_SUCCESS);
    // Any code but TWRC_SUCCESS brings in the script's condition, so a scripted TWRC_CANCEL does
    // so as well as a TWRC_FAILURE.
    s_lastCondition = code == TWRC_SUCCESS ? TWCC_SUCCESS : state().script.conditionCode;
    return code;
}

} // namespace

void setScript(const Script& script)
{
    // Assigning a whole new State also drops the recorded calls and the event count of the
    // previous script.
    state() = State{script, {}, 0};
}

// The reference is to the live list: later calls append to it, and setScript replaces its
// contents. Iterators into it do not survive either.
const std::vector<Call>& calls()
{
    return state().calls;
}

std::vector<Call> callsOf(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg)
{
    std::vector<Call> out;
    std::copy_if(state().calls.begin(), state().calls.end(), std::back_inserter(out),
                 [&](const Call& c) { return c.dg == dg && c.dat == dat && c.msg == msg; });
    return out;
}

int eventCount()
{
    return state().events;
}

} // namespace twainfake

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin,
                                                                      TW_IDENTITY* destination, TW_UINT32 dg,
                                                                      TW_UINT16 dat, TW_UINT16 msg,
                                                                      TW_MEMREF data)
{
    using namespace twainfake;
    State& s = state();
    const HostMemory memory = HostMemory::find();
    // Handled ahead of the recording below, so tests see the program's own calls without the
    // status queries between them.
    if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
        if (data) {
            static_cast<TW_STATUS*>(data)->ConditionCode = s_lastCondition;
        }
        return TWRC_SUCCESS;
    }
    Call call;
    call.dg = dg;
    call.dat = dat;
    call.msg = msg;
    call.toSource = destination != nullptr;
    if (origin) {
        call.origin = *origin;
    }
    if (dat == DAT_CAPABILITY && data) {
        const auto* cap = static_cast<const TW_CAPABILITY*>(data);
        call.cap = cap->Cap;
        call.conType = cap->ConType;
        // The container belongs to the caller, so its content is copied out under the lock and the
        // block is left allocated.
        if (msg == MSG_SET && cap->hContainer && memory.ok()) {
            if (const auto* one = static_cast<const TW_ONEVALUE*>(memory.lock(cap->hContainer))) {
                call.itemType = one->ItemType;
                call.item = one->Item;
                memory.unlock(cap->hContainer);
            }
            call.containerSize = memory.size(cap->hContainer);
        }
    }
    if (dat == DAT_USERINTERFACE && data) {
        call.ui = *static_cast<const TW_USERINTERFACE*>(data);
    }
    // Recorded before an answer is chosen, so calls that are scripted to fail are in the list too.
    s.calls.push_back(call);

    // Without a source this returns before answer(), so codes queued for the triplet stay unused.
    // MSG_OPENDS leaves the caller's identity untouched.
    if (dat == DAT_IDENTITY && (msg == MSG_GETDEFAULT || msg == MSG_OPENDS)) {
        if (!s.script.hasDefaultSource) {
            s_lastCondition = TWCC_NODS;
            return TWRC_FAILURE;
        }
        auto* identity = static_cast<TW_IDENTITY*>(data);
        if (identity && msg == MSG_GETDEFAULT) {
            *identity = TW_IDENTITY{};
            identity->Id = 7;
            std::strcpy(identity->ProductName, "Fake Source");
        }
        return answer(dg, dat, msg);
    }
    if (dat == DAT_CAPABILITY && msg == MSG_GET) {
        const TW_UINT16 code = answer(dg, dat, msg);
        if (code == TWRC_SUCCESS && memory.ok()) {
            auto* cap = static_cast<TW_CAPABILITY*>(data);
            cap->ConType = s.script.answerContainer;
            // The new container passes to the caller, which has to free it; it is made only for a
            // successful answer.
            cap->hContainer = memory.alloc(kGhnd, sizeof(TW_ONEVALUE));
            auto* one = static_cast<TW_ONEVALUE*>(memory.lock(cap->hContainer));
            one->ItemType = s.script.answerItemType;
            one->Item = s.script.answerItem;
            memory.unlock(cap->hContainer);
        }
        return code;
    }
    if (dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
        // Counted before the script is consulted, so events that turn out not to be the source's
        // are included.
        ++s.events;
        auto* event = static_cast<TW_EVENT*>(data);
        if (s.script.events.empty()) {
            return TWRC_NOTDSEVENT;
        }
        const TW_UINT16 next = s.script.events.front();
        s.script.events.pop_front();
        // MSG_NULL uses up one place in the queue. The list {MSG_XFERREADY, MSG_NULL} gives
        // TWRC_DSEVENT, then TWRC_NOTDSEVENT for that and later events.
        if (next == MSG_NULL) {
            return TWRC_NOTDSEVENT;
        }
        event->TWMessage = next;
        return TWRC_DSEVENT;
    }
    if (dat == DAT_IMAGEINFO && msg == MSG_GET) {
        const TW_UINT16 code = answer(dg, dat, msg);
        if (code == TWRC_SUCCESS) {
            *static_cast<TW_IMAGEINFO*>(data) = s.script.imageInfo;
        }
        return code;
    }
    if (dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) {
        auto* handle = static_cast<void**>(data);
        *handle = nullptr;
        // A cancelled transfer hands over a block as well as a finished one; with other codes the
        // handle stays null.
        if (s.script.transferCode == TWRC_XFERDONE || s.script.transferCode == TWRC_CANCEL) {
            if (!memory.ok()) {
                return TWRC_FAILURE;
            }
            *handle = memory.alloc(kGhnd, s.script.dib.size());
            // An empty vector may have a null data pointer, so nothing is locked or copied for it.
            if (!s.script.dib.empty()) {
                std::memcpy(memory.lock(*handle), s.script.dib.data(), s.script.dib.size());
                memory.unlock(*handle);
            }
        }
        return s.script.transferCode;
    }
    if (dat == DAT_PENDINGXFERS && data) {
        const TW_UINT16 code = answer(dg, dat, msg);
        // The count is written whatever the return code is. MSG_RESET reports 0 because it drops
        // all pending images.
        static_cast<TW_PENDINGXFERS*>(data)->Count = msg == MSG_ENDXFER ? s.script.pendingAfterEnd : 0;
        return code;
    }
    return answer(dg, dat, msg);
}
