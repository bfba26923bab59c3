/*
 * Checks the retry helpers first with scripted calls that count their attempts, then with real
 * descriptors: pipes disturbed by SIGUSR1, a file size limit, a full device and closed ends. In
 * the threaded tests one thread blocks inside the helper while the other sends it signals, and the
 * helper thread is joined before the pipe and the signal guard go away. Signal handlers and
 * resource limits belong to the whole process, so each test that changes one puts it back.
 */
#include "posix/Retry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// SIGUSR1 interrupts blocking calls (no SA_RESTART) while the guard lives.
class InterruptingSignal {
public:
    // The handler does nothing but has to exist: an ignored signal would not interrupt a call, and
    // the default action of SIGUSR1 ends the process. The flags stay zero, so a blocked call
    // returns with EINTR.
    InterruptingSignal()
    {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &m_previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_previous, nullptr); }

private:
    struct sigaction m_previous {};
};

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    // May be called again for the same end: the destructor closes both, whichever the test has
    // closed already.
    void closeEnd(int end)
    {
        if (fds[end] >= 0)
            ::close(fds[end]);
        // Without this a second close could hit an unrelated descriptor that has since been given
        // the same number.
        fds[end] = -1;
    }
};

// A call that fails with `error` the first `failures` times, then gives `result`.
struct ScriptedCall {
    int failures;
    int error;
    int result;
    int calls = 0;
    int operator()()
    {
        // Counts failed attempts too: with three failures, calls 1 to 3 give -1 and the fourth
        // gives the result.
        ++calls;
        if (calls <= failures) {
            errno = error;
            return -1;
        }
        return result;
    }
};

TEST(RetryOnSignal, CallsAgainOnlyWhileTheCallIsInterrupted)
{
    struct Case {
        int failures;
        int error;
        int expectedResult;
        int expectedCalls;
    };
    const Case cases[] = {
        {0, EINTR, 7, 1},  // success at once
        {3, EINTR, 7, 4},  // three interruptions, then success
        {1, EBADF, -1, 1}, // another error is the caller's
        {2, EAGAIN, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " failures, errno " + std::to_string(c.error));
        ScriptedCall call{c.failures, c.error, 7};
        const int result = posix::retryOnSignal(-1, [&] { return call(); });
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(call.calls, c.expectedCalls);
        // errno is compared only after a failure, since retryOnSignal clears it before each
        // attempt.
        if (result < 0) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(RetryOnSignal, TheFailureValueIsTheCallersToName)
{
    // A call that returns a pointer fails with null.
    int calls = 0;
    int target = 0;
    int* result = posix::retryOnSignal(static_cast<int*>(nullptr), [&]() -> int* {
        if (++calls < 3) {
            errno = EINTR;
            return nullptr;
        }
        return &target;
    });
    EXPECT_EQ(result, &target);
    EXPECT_EQ(calls, 3);

    // -1 with EINTR is a result, not a failure, when the failure value is 0.
    calls = 0;
    // The result is compared with the failure value first: -1 is not 0, so the loop ends after one
    // call although errno says EINTR.
    const long value = posix::retryOnSignal(0L, [&] {
        ++calls;
        errno = EINTR;
        return -1L;
    });
    EXPECT_EQ(value, -1L);
    EXPECT_EQ(calls, 1);
}

TEST(RetryOnSignal, AReadInterruptedBySignalsGetsTheBytesWrittenLater)
{
    InterruptingSignal signal;
    Pipe pipe;
    std::atomic<int> calls{0};
    // Taken on this thread before the other one starts, because the signals must reach the thread
    // that blocks in read().
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
        // Signals until one has interrupted the read, then the byte.
        while (calls.load() < 2) {
            // A signal that lands before read() blocks interrupts nothing, so it is sent again
            // each millisecond until a second attempt has been counted. The byte is written only
            // after that, so the first read cannot succeed.
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const char byte = 'x';
        EXPECT_EQ(::write(pipe.fds[1], &byte, 1), 1);
    });
    char byte = 0;
    const ssize_t n = posix::retryOnSignal(-1, [&] {
        ++calls;
        return ::read(pipe.fds[0], &byte, 1);
    });
    writer.join();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(byte, 'x');
    EXPECT_GE(calls.load(), 2);
}

TEST(WriteAll, WritesEverythingThroughSignalsAndPartialWrites)
{
    InterruptingSignal signal;
    Pipe pipe;
    // 4 MiB is far more than a pipe holds by default, so the writer has to block and can be
    // interrupted there.
    std::vector<char> bytes(4 * 1024 * 1024);
    // The values shift by one every 4096 bytes, so a lost or repeated page changes the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    std::vector<char> received;
    std::atomic<bool> done{false};
    const pthread_t writerThread = pthread_self();
    std::thread reader([&] {
        char chunk[1000];
        for (;;) {
            // Not retried here: the signals go to the writer's thread, and 0 means the write end
            // is closed.
            const ssize_t n = ::read(pipe.fds[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            received.insert(received.end(), chunk, chunk + n);
            // Interrupts the blocked writer now and then: it may return short.
            if (received.size() % 7 == 0 && !done.load())
                pthread_kill(writerThread, SIGUSR1);
        }
    });
    std::size_t written = 0;
    const bool ok = posix::writeAll(pipe.fds[1], bytes.data(), bytes.size(), &written);
    done = true;
    // Gives the reader its end of file; with the write end open, the join below would wait
    // forever.
    pipe.closeEnd(1);
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(written, bytes.size());
    EXPECT_TRUE(received == bytes);
}

TEST(WriteAll, AShortWriteIsContinuedAndAFailureCountsWhatWasWritten)
{
    // A file size limit of 10 bytes: the first write is short, the next fails.
    char folder[] = "/tmp/posix-tests-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/limited";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process; ignored, the write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    // Only the soft limit is lowered, so the old value can be set again without privileges.
    limit.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string text(100, 'a');
    std::size_t written = 99;
    const bool ok = posix::writeAll(fd, text.data(), text.size(), &written);
    // Saved at once, since the clean-up calls may change errno.
    const int error = errno;
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    ::close(fd);
    ::unlink(path.c_str());
    ::rmdir(folder);
    // The first write takes 10 of the 100 bytes; the second, for the other 90, fails and leaves
    // the count at 10.
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(written, 10u);
}

TEST(WriteAll, FailuresComeWithTheirErrno)
{
    // A full disk.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full on this machine";
    const std::string bytes(100000, 'x');
    // Starts at a wrong value, so the 0 expected below must have been stored by writeAll.
    std::size_t written = 1;
    EXPECT_FALSE(posix::writeAll(full, bytes.data(), bytes.size(), &written));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(written, 0u);
    ::close(full);

    // A pipe whose reader is gone, SIGPIPE ignored.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe;
    pipe.closeEnd(0);
    EXPECT_FALSE(posix::writeAll(pipe.fds[1], "abc", 3));
    EXPECT_EQ(errno, EPIPE);
    std::signal(SIGPIPE, oldHandler);

    // A closed descriptor.
    EXPECT_FALSE(posix::writeAll(-1, "abc", 3));
    EXPECT_EQ(errno, EBADF);

    // Nothing to write is no failure.
    written = 5;
    // With a size of 0 the loop is not entered, so the invalid descriptor is not used.
    EXPECT_TRUE(posix::writeAll(-1, "", 0, &written));
    EXPECT_EQ(written, 0u);
}

} // namespace
