#pragma once

// A scripted TWAIN source manager for the program's tests: a shared library
// with the real entry point "DSM_Entry", answering from the script a test
// hands it and recording every call with its triplet and data. The test
// links the library and loads the same file by path. One script per
// process; not thread-safe (the program calls on the GUI thread).

#include "twain/Twain.h"

#include <deque>
#include <map>
#include <tuple>
#include <vector>

namespace twainfake {

using Triplet = std::tuple<twain::TW_UINT32, twain::TW_UINT16, twain::TW_UINT16>;

struct Call {
    twain::TW_UINT32 dg = 0;
    twain::TW_UINT16 dat = 0;
    twain::TW_UINT16 msg = 0;
    bool toSource = false;
    // Capabilities: the container sent with MSG_SET (read from its block).
    twain::TW_UINT16 cap = 0;
    twain::TW_UINT16 conType = 0;
    twain::TW_UINT16 itemType = 0;
    twain::TW_UINT32 item = 0;
    std::size_t containerSize = 0;
    // MSG_ENABLEDS and MSG_DISABLEDS.
    twain::TW_USERINTERFACE ui{};
    // The origin's identity.
    twain::TW_IDENTITY origin{};
};

struct Script {
    // Return codes per triplet, one per call in order; success when none is
    // left. A failure's condition code is `conditionCode`.
    std::map<Triplet, std::deque<twain::TW_UINT16>> codes;
    twain::TW_UINT16 conditionCode = twain::TWCC_BUMMER;
    // MSG_GETDEFAULT fails with TWCC_NODS when false.
    bool hasDefaultSource = true;
    // What MSG_GET of a capability answers.
    twain::TW_UINT16 answerContainer = twain::TWON_ONEVALUE;
    twain::TW_UINT16 answerItemType = twain::TWTY_INT16;
    twain::TW_UINT32 answerItem = 1;
    twain::TW_IMAGEINFO imageInfo{};
    // The block a native transfer hands over (its size is the byte count).
    std::vector<unsigned char> dib;
    twain::TW_UINT16 transferCode = twain::TWRC_XFERDONE;
    // The pending count after MSG_ENDXFER.
    twain::TW_UINT16 pendingAfterEnd = 0;
    // MSG_PROCESSEVENT answers in order: MSG_NULL is "not a source event";
    // once the list is empty every event is not the source's.
    std::deque<twain::TW_UINT16> events;
};

void setScript(const Script& script);
const std::vector<Call>& calls();
// The calls of one triplet.
std::vector<Call> callsOf(twain::TW_UINT32 dg, twain::TW_UINT16 dat, twain::TW_UINT16 msg);
// Events handed to the source so far.
int eventCount();

} // namespace twainfake
