/*
 * Starts a program with posix_spawn, with pipes on its standard input and output if asked, and
 * runs named functions of the test program ("roles") in such a child. A role child is this same
 * executable started with "--child-role NAME"; its main calls runChildRole, which looks the name
 * up in the table that registerChildRole fills. A gated child reports over one pipe that it is
 * ready, then blocks on a second until the parent closes its end: childReadyAndWait in the child
 * pairs with waitReady and release in the parent.
 */
#include "testsupport/ChildProcess.h"

#include "posix/Retry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// Where a gated child finds its ends of the two gate pipes.
constexpr int kReadyDescriptor = 100;
constexpr int kGateDescriptor = 101;
// Set only for gated children. childReadyAndWait returns at once without it, so the same role can
// run gated or not.
constexpr const char* kGatedVariable = "TESTSUPPORT_CHILD_GATED";

// The table is built on the first call, so a registration that runs while another source file's
// statics are being initialised still finds it ready.
std::map<std::string, ChildRole>& roles()
{
    static std::map<std::string, ChildRole> table;
    return table;
}

// "HOME=/a" gives "HOME"; an entry without '=' is returned whole, since find then yields npos.
std::string nameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

// Inherited entries that `extra` names again are dropped, then `extra` is appended: with HOME=/a
// here and HOME=/b in `extra`, the child sees only HOME=/b. The GTEST_ filter applies to inherited
// entries alone, so a GTEST_ setting in `extra` does reach the child.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra, bool gated)
{
    std::vector<std::string> replaced;
    for (const std::string& entry : extra) {
        replaced.push_back(nameOf(entry));
    }
    // Dropped from the inherited entries even for an ungated child; otherwise one started from
    // within a gated child would wait on gate descriptors it was not given.
    replaced.push_back(kGatedVariable);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = nameOf(entry);
        // This run's filter, sharding and output settings are not the child's.
        if (name.rfind("GTEST_", 0) == 0) {
            continue;
        }
        bool isReplaced = false;
        for (const std::string& r : replaced) {
            isReplaced = isReplaced || r == name;
        }
        if (!isReplaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    if (gated) {
        env.push_back(std::string(kGatedVariable) + "=1");
    }
    return env;
}

// Resetting the descriptor to -1 makes a second call do nothing, which lets closeInput and release
// be called early and again by the destructor.
void closeDescriptor(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildOptions& options)
{
    // Every pipe is close-on-exec; the child's ends are duplicated onto the
    // descriptors it expects, which clears the flag there.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int ready[2] = {-1, -1};
    int gate[2] = {-1, -1};
    // The first pipe that fails ends the chain: later pairs stay at -1, and `piped` is false, so
    // nothing is spawned.
    bool piped = (!options.pipeInput || ::pipe2(input, O_CLOEXEC) == 0) &&
                 (!options.pipeOutput || ::pipe2(output, O_CLOEXEC) == 0) &&
                 (!options.gated || (::pipe2(ready, O_CLOEXEC) == 0 && ::pipe2(gate, O_CLOEXEC) == 0));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipeInput && input[0] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    }
    if (options.pipeOutput && output[1] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    }
    if (options.gated && gate[0] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyDescriptor);
        posix_spawn_file_actions_adddup2(&actions, gate[0], kGateDescriptor);
    }

    // argv points into the strings of `args`, as envp does into `env`, so neither vector may
    // change between here and the spawn.
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : args) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment(options.environment, options.gated);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    if (piped && ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        m_pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);

    // The parent must give up its copies of the child's ends. With output[1] still open here,
    // readAll would never see the end of the output, and with ready[1] open, waitReady would hang
    // when the child exits without reporting.
    closeDescriptor(input[0]);
    closeDescriptor(output[1]);
    closeDescriptor(ready[1]);
    closeDescriptor(gate[0]);
    m_input = input[1];
    m_output = output[0];
    m_readyRead = ready[0];
    m_gateWrite = gate[1];
    // No child was started: the parent's ends are closed too, so reads return empty text and
    // waitReady returns false.
    if (m_pid <= 0) {
        closeInput();
        release();
        closeDescriptor(m_output);
        closeDescriptor(m_readyRead);
    }
}

ChildProcess ChildProcess::role(const std::string& name, const std::vector<std::string>& arguments,
                                const ChildOptions& options)
{
    std::vector<std::string> args = {"--child-role", name};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // /proc/self/exe is resolved in the new process before it has loaded another program, so it
    // names this test executable.
    return ChildProcess("/proc/self/exe", args, options);
}

// The source is left without process or descriptors, so its destructor neither waits for the child
// nor closes pipes that now belong to this object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_input(other.m_input), m_output(other.m_output), m_readyRead(other.m_readyRead),
      m_gateWrite(other.m_gateWrite), m_exitCode(other.m_exitCode)
{
    other.m_pid = -1;
    other.m_input = other.m_output = other.m_readyRead = other.m_gateWrite = -1;
    other.m_exitCode = kNotExited;
}

// End of input and the open gate come before wait, because a child blocked on either would not
// exit. The output end is closed only after that, so a child that is still writing does not meet a
// closed pipe.
ChildProcess::~ChildProcess()
{
    closeInput();
    release();
    wait();
    closeDescriptor(m_output);
    closeDescriptor(m_readyRead);
}

bool ChildProcess::write(const std::string& bytes)
{
    if (m_input < 0) {
        return bytes.empty();
    }
    return posix::writeAll(m_input, bytes.data(), bytes.size());
}

void ChildProcess::closeInput()
{
    closeDescriptor(m_input);
}

// Reads byte by byte so that nothing after the newline is consumed and a later readLine or readAll
// continues right there. The newline is left out; an empty line and the end of output both give
// empty text.
std::string ChildProcess::readLine()
{
    std::string line;
    char c;
    for (;;) {
        ssize_t count = m_output >= 0 ? posix::retryOnSignal(-1, ::read, m_output, &c, 1) : 0;
        if (count != 1 || c == '\n') {
            return line;
        }
        line += c;
    }
}

std::string ChildProcess::readAll()
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t count = m_output >= 0 ? posix::retryOnSignal(-1, ::read, m_output, buffer, sizeof buffer) : 0;
        if (count <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

// The read returns 0 when the child exits without reporting, which gives false, as does a child
// that is not gated.
bool ChildProcess::waitReady()
{
    char byte = 0;
    return m_readyRead >= 0 && posix::retryOnSignal(-1, ::read, m_readyRead, &byte, 1) == 1;
}

// Closing is the signal itself: the child's read on the gate returns 0. No byte is sent.
void ChildProcess::release()
{
    closeDescriptor(m_gateWrite);
}

// The first call collects the child and keeps its code; later calls return the kept code. Clearing
// m_pid matters because the system may give the number to another process. A child ended by a
// signal yields -1.
int ChildProcess::wait()
{
    if (m_pid > 0) {
        int status = 0;
        const pid_t result = posix::retryOnSignal(-1, ::waitpid, m_pid, &status, 0);
        m_pid = -1;
        m_exitCode = result > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return m_exitCode == kNotExited ? -1 : m_exitCode;
}

void childReadyAndWait()
{
    if (!std::getenv(kGatedVariable)) {
        return;
    }
    char byte = 1;
    // When the parent has gone, nobody waits for the byte.
    (void)posix::writeAll(kReadyDescriptor, &byte, 1);
    ::close(kReadyDescriptor);
    // The gate opens when the parent closes its end.
    while (posix::retryOnSignal(-1, ::read, kGateDescriptor, &byte, 1) > 0) {
    }
    ::close(kGateDescriptor);
}

// A later registration under the same name replaces the earlier one. The constant result lets the
// call initialise a variable at namespace scope.
bool registerChildRole(const char* name, ChildRole role)
{
    roles()[name] = role;
    return true;
}

// Exit codes: 2 for an unknown name, 3 for a std::exception, 1 for a failed assertion, otherwise
// what the role returned.
int runChildRole(const std::string& name, const std::vector<std::string>& arguments)
{
    auto found = roles().find(name);
    if (found == roles().end()) {
        std::fprintf(stderr, "unknown child role %s\n", name.c_str());
        return 2;
    }
    int code = 0;
    try {
        code = found->second(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "child role %s: %s\n", name.c_str(), error.what());
        return 3;
    }
    // A role runs outside any TEST, so GoogleTest records its assertions in the ad hoc result. A
    // failure there outweighs the role's own code.
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        return 1;
    }
    return code;
}

} // namespace testsupport
