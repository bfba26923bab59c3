/*
 * Builds language packs for tests by writing a tab-separated source file and running the pack
 * writer on it as a child process. writePack goes through runLangpack, and registerTestPacks uses
 * writePack for its four packs before it gives their folder to the locale manager. That happens on
 * the first call; later calls just return the folder.
 */
#include "PackFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shelltest {

// Returns -1 when the pipe or the process cannot be created, or when the child did not exit
// normally. In the first two cases output stays untouched.
int runLangpack(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> all{VELMORA_LANGPACK};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of all, which must not change until the child has been
    // spawned.
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share the pipe, so error messages reach the caller too.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // Reading ends when no write end is open any more, which is why the parent closed its own
    // above. Draining the pipe before waitpid matters: a child with more output than the pipe
    // holds would otherwise block while the parent waits for it.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool writePack(const std::string& folder, const std::string& fileName, const std::string& code,
               const std::string& module, const Entries& entries)
{
    const std::string source = folder + "/" + fileName + ".src";
    {
        // The inner block closes the stream, so the source is complete on disk before the writer
        // reads it.
        std::ofstream out(source, std::ios::binary);
        out << "@lang\t" << code << "\tNative\tComment\n@apid\t" << module << "\n";
        for (const auto& [key, text] : entries)
            out << key << "\t" << text << "\n";
    }
    std::string messages;
    const int code_ = runLangpack({source, folder + "/" + fileName}, &messages);
    std::remove(source.c_str());
    EXPECT_EQ(code_, 0) << messages;
    return code_ == 0;
}

} // namespace shelltest

#include "testsupport/TempDir.h"
#include "wxutil/LocaleManager.h"

namespace shelltest {

const char* const kGermanTitle = "Hier klicken, um den Titel zu bearbeiten";

const std::string& registerTestPacks()
{
    static testsupport::TempDir dir; // lives until exit: the manager keeps the paths
    static std::string folder;
    // A filled folder name doubles as the mark that the packs are written and registered.
    if (!folder.empty())
        return folder;
    folder = dir.path().string();
    // An "id:" key holds the English text that wx code asks for, mnemonic mark included.
    // "halv.shared" is also in the Sarnic pack with another text.
    writePack(folder, "Halvern-de-de.kvoLang", "de-de", "Halvern",
              {{"halv.theme.inserttitle", kGermanTitle},
               {"halv.shared", "from Halvern"},
               {"halv.empty", ""},
               {"id:About", "\u00dcber (Paket)"},
               {"id:&Cancel", "Ab&brechen (Paket)"}});
    writePack(folder, "Halvern-x-klingon.kvoLang", "x-klingon", "Halvern",
              {{"halv.theme.inserttitle", "tlhIngan title"}, {"id:About", "klingon about"}});
    writePack(folder, "Sarnic-de-de.kvoLang", "de-de", "Sarnic", {{"halv.shared", "from Sarnic"}});
    writePack(folder, "orvo-de-de.kvoLang", "de-de", "orvo",
              {{"orvo.CDouble.parseError", "Fehler beim Lesen der Gleitkommazahl."}});
    const auto& manager = halv::localeManager();
    const wxString path = wxString::FromUTF8(folder);
    for (const char* module : {"Halvern", "Sarnic", "orvo"})
        manager->addCatalogue(path, wxString(module) + "-", module);
    return folder;
}

} // namespace shelltest
