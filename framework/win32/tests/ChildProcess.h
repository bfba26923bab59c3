/*
 * Starts a program with posix_spawn and joins its standard input and output to two pipes, keeping
 * the parent's end of each. The constructor cannot report failure, so callers ask isStarted()
 * first, and they must do so before wait(), which clears the process id. Reading goes straight to
 * the pipe without buffering, so readLine and readAll can follow one another without losing bytes.
 */
#pragma once

// A helper program started with pipes on its standard input and output.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace orvo::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments)
    {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        // The child must not keep its own copy of the write end, or it would never see the end of
        // its input after closeInput().
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // posix_spawn needs a null-terminated list; the pointers borrow from the arguments, which
        // outlive the call.
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        // With the parent's copy of this write end closed, the end of the output shows as soon as
        // no other process holds it open.
        close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        // Input is closed before waiting, since a child that reads until the end of its input
        // would otherwise never exit.
        closeInput();
        wait();
        if (m_output >= 0) {
            close(m_output);
        }
    }

    bool isStarted() const { return m_pid > 0; }

    // One line without its line break; empty at the end of the output.
    std::string readLine()
    {
        std::string line;
        char c;
        while (m_output >= 0 && read(m_output, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // Everything up to the end of the output.
    std::string readAll()
    {
        std::string text;
        char buffer[256];
        ssize_t count;
        while (m_output >= 0 && (count = read(m_output, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }

    void closeInput()
    {
        if (m_input >= 0) {
            close(m_input);
            m_input = -1;
        }
    }

    // The exit code, or -1 when the child did not exit normally.
    int wait()
    {
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            // Zero marks the child as collected, so a second call, such as the destructor's,
            // returns the stored code instead of waiting again.
            m_pid = 0;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_exitCode;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_exitCode = -1;
};

} // namespace orvo::test
