#pragma once

// The player thread of a preview panel: a joinable thread with a stop flag
// whose loop runs the panel's iterations until it is ended or an iteration
// fails. Made and ended on the GUI thread; the player thread never waits
// for it.

#include "vantel/wx/preview/PreviewPanel.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace vantel::wx::preview {

class CwxPreviewPanel::PlayerThread {
public:
    PlayerThread(CwxPreviewPanel& panel, std::uint64_t serial) : m_panel(panel), m_serial(serial) {}
    ~PlayerThread() { end(); }
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    void start();
    // Sets the stop flag and joins; the loop sees the flag within one
    // iteration (its sleeps are at most 40 ms long).
    void end();
    // The loop; on leaving it sets the panel's thread-ended signal.
    int Entry();
    // One iteration; false once the loop has ended (a failure is handed to
    // the panel).
    bool step();
    bool TestDestroy() const { return m_stop.load(); }
    std::uint64_t getSerial() const { return m_serial; }

    // Whether the kept frame was drawn since the player paused or began to
    // buffer.
    bool pausedDrawn = false;
    bool bufferingDrawn = false;

private:
    CwxPreviewPanel& m_panel;
    const std::uint64_t m_serial;
    std::atomic<bool> m_stop{false};
    bool m_ended = false;
    std::thread m_thread;
};

} // namespace vantel::wx::preview
