#pragma once
// Internal: starting desktop tools without a shell.

#include <string>
#include <vector>

#include <spawn.h>

namespace winapi::detail {

// Owns the file actions of one spawn.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

// The null-terminated argument vector over `argv`'s texts.
std::vector<char*> argumentVector(const std::vector<std::string>& argv);

// Starts argv[0], looked up on $PATH, with `argv` as its arguments and its
// standard input on /dev/null, in `folder` when not empty. Does not wait; a
// detached thread reaps the child. False with errno set (ENOENT: no such
// program) when it cannot be started.
bool startDetached(const std::vector<std::string>& argv, const std::string& folder = {});

// Runs argv[0] (looked up on $PATH) in the "C" locale with standard input and
// error on /dev/null, collects at most 64 KiB of its standard output and waits
// for it. Returns its exit status, or -1 when it could not be started or was
// killed.
int runTool(const std::vector<std::string>& argv, std::string& output);

// The commands that open `file` with the desktop's program, in the order to
// try them ({"xdg-open", file}, then {"gio", "open", "--", file}); a path
// that could pass for an option gets "./" in front. Empty, with `error` set
// to the ShellExecuteW code, when the verb is not "open", parameters are
// given or the file is missing.
std::vector<std::vector<std::string>> desktopOpeners(const char16_t* verb, const char16_t* file,
                                                     const char16_t* parameters, int& error);

} // namespace winapi::detail
