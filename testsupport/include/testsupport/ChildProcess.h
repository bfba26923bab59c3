#pragma once

// Child processes of a test: a helper program, or this test program in one of
// its roles. A role is a function of the test program that only child
// processes run; it is no test, so it never shows in a run:
//
//   TESTSUPPORT_CHILD_ROLE(writer) { ... return 0; }   // sees `arguments`
//   auto child = testsupport::ChildProcess::role("writer", {"first"});
//   EXPECT_EQ(child.wait(), 0);
//
// GoogleTest assertions that fail in a role make the child exit with 1. A
// child gets this process's environment without this run's GTEST_ variables,
// plus the options' variables. Test programs made by velmora_add_test (without
// OWN_MAIN) run roles through their main.

#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

struct ChildOptions {
    // "NAME=value" entries; each replaces a variable of the same name.
    std::vector<std::string> environment;
    // Standard input from write/closeInput; else this process's.
    bool pipeInput = false;
    // Standard output for readLine/readAll; else this process's.
    bool pipeOutput = false;
    // The child stops in childReadyAndWait until release() or the end of the
    // ChildProcess, after telling waitReady that it got there.
    bool gated = false;
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options = {});
    // This test program running the role `name`.
    static ChildProcess role(const std::string& name, const std::vector<std::string>& arguments = {},
                             const ChildOptions& options = {});
    // Closes the input, releases the gate and waits for the child.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    bool isStarted() const { return m_pid > 0 || m_exitCode != kNotExited; }
    pid_t pid() const { return m_pid; }

    bool write(const std::string& bytes);
    void closeInput();
    // One line without its line break; empty at the end of the output.
    std::string readLine();
    // Everything up to the end of the output.
    std::string readAll();

    // Blocks until a gated child has reached childReadyAndWait; false when
    // it ended first.
    bool waitReady();
    void release();

    // The exit code, -1 when the child did not exit normally or never started.
    int wait();

private:
    static constexpr int kNotExited = -2;

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_readyRead = -1;
    int m_gateWrite = -1;
    int m_exitCode = kNotExited;
};

// In a gated child: tells the parent it got here, then waits for release().
// Does nothing in a child that is not gated.
void childReadyAndWait();

using ChildRole = int (*)(const std::vector<std::string>& arguments);
bool registerChildRole(const char* name, ChildRole role);
// Runs a registered role: its result, 1 when an assertion failed in it, 2 for
// an unknown role, 3 when it threw.
int runChildRole(const std::string& name, const std::vector<std::string>& arguments);

} // namespace testsupport

#define TESTSUPPORT_CHILD_ROLE(name)                                                                         \
    static int testsupportChildRole_##name(const std::vector<std::string>& arguments);                       \
    [[maybe_unused]] static const bool testsupportChildRoleRegistered_##name =                               \
        ::testsupport::registerChildRole(#name, &testsupportChildRole_##name);                               \
    static int testsupportChildRole_##name([[maybe_unused]] const std::vector<std::string>& arguments)
