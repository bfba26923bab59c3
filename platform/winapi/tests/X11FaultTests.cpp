// What goes wrong on the X side: windows destroyed by others, no shared
// memory, a server that goes away.

#include "X11Tests.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace x11test {
namespace {

// These tests take something away from the X backend and check that the window layer carries on:
// the X window behind an HWND, shared memory, or the whole server. The backend's view is read
// through xidOf, which gives 0 when the backend holds no X window for a handle, and through its
// error count and lost flag. PrivateServer exists for the last case, since m_display and the other
// tests still need the shared server.
TEST_F(X11Test, WindowDestroyedByAnotherClientComesBackWhenShownAgain)
{
    HWND w = frame(100, 100, 200, 150, RGB(90, 90, 200));
    settle();
    const ::Window first = xidOf(w);
    ASSERT_NE(first, 0u);
    XDestroyWindow(m_display, first);
    XSync(m_display, False);
    ASSERT_TRUE(waitFor([&] { return xidOf(w) == 0; }));
    // Nothing of ours refers to the dead window any more.
    SetWindowPos(w, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(w, nullptr, TRUE);
    const int errors = winapi::x11::detail::errorCount();
    settle();
    EXPECT_EQ(winapi::x11::detail::errorCount(), errors);
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOW);
    settle();
    const ::Window second = xidOf(w);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_TRUE(waitFor([&] { return serverPixels(second) == surfacePixels(w); }));
}

TEST_F(X11Test, WithoutSharedMemoryLargeWindowsGoInStrips)
{
    // Cleared before the frame exists, so none of this window's pixels have gone through shared
    // memory yet.
    backend()->hasShm = false;
    HWND w = frame(0, 0, 1800, 1000, RGB(20, 120, 220)); // 7 MB of pixels: two strips
    child(w, 900, 500, 300, 200, RGB(250, 250, 0));
    EXPECT_TRUE(waitFor([&] { return serverPixels(xidOf(w)) == surfacePixels(w); }));
}

// A private X server of the test's, which it can take away.
class PrivateServer {
public:
    // Starts Xvfb and blocks until it has written its display number to descriptor 3. On failure
    // m_display stays empty, which the caller has to check.
    PrivateServer()
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(pipeFds[1], 3);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        char buffer[16] = {};
        std::size_t got = 0;
        while (got < sizeof buffer - 1) {
            const ssize_t n = ::read(pipeFds[0], buffer + got, sizeof buffer - 1 - got);
            // The number ends in a newline and may arrive in pieces. For "12\n" got becomes 3, and
            // dropping the newline gives ":12".
            if (n <= 0 || buffer[got + n - 1] == '\n') {
                got += n > 0 ? static_cast<std::size_t>(n) : 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(pipeFds[0]);
        if (got > 1)
            m_display = ":" + std::string(buffer, got - 1);
    }
    ~PrivateServer() { kill(); }

    const std::string& display() const { return m_display; }
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            // Makes a second call do nothing, as when the destructor runs after an explicit kill.
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST_F(X11Test, LostServerLeavesTheWindowsHeadlessAndTheLoopRunning)
{
    winapi::x11::uninstall();
    PrivateServer server;
    ASSERT_FALSE(server.display().empty());
    // Copied, because setenv may invalidate the storage that getenv points to.
    const std::string shared = std::getenv("DISPLAY");
    ::setenv("DISPLAY", server.display().c_str(), 1);
    const bool installed = winapi::x11::install();
    ::setenv("DISPLAY", shared.c_str(), 1);
    ASSERT_TRUE(installed);

    HWND w = frame(10, 10, 200, 100, RGB(0, 200, 0));
    settle();
    ASSERT_NE(xidOf(w), 0u);
    server.kill();

    int ticks = 0;
    SetTimer(w, 7, 10, nullptr);
    handlers()[w] = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_TIMER)
            ++ticks;
        return false;
    };
    EXPECT_TRUE(waitFor([&] {
        // Gives the backend something to send in each round; a dead connection shows when it is
        // used.
        InvalidateRect(w, nullptr, TRUE);
        return backend() && backend()->lost && ticks >= 5;
    }));
    KillTimer(w, 7);
    EXPECT_EQ(xidOf(w), 0u);
    RECT r{};
    EXPECT_TRUE(GetWindowRect(w, &r));
    // Destroyed here because the handler holds a reference to ticks, and TearDown destroys windows
    // before it clears the handlers.
    DestroyWindow(w);
    winapi::x11::uninstall();
    EXPECT_FALSE(winapi::x11::isInstalled());
}

} // namespace
} // namespace x11test
