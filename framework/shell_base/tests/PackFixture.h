#pragma once

// Language packs for the tests, written by the pack writer (velmora_langpack)
// from a source built here.

#include <string>
#include <utility>
#include <vector>

namespace shelltest {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes folder/fileName from the entries with the given header; fails the
// test (and returns false) when the writer fails.
bool writePack(const std::string& folder, const std::string& fileName, const std::string& code,
               const std::string& module, const Entries& entries);

// Runs the pack writer with the arguments; its exit code.
int runLangpack(const std::vector<std::string>& arguments, std::string* output = nullptr);

} // namespace shelltest

namespace shelltest {

// Packs for the locale manager tests, written once into a folder that lives
// as long as the test program, and registered with the process's locale
// manager as the modules Halvern, Sarnic and orvo (in that order):
//   Halvern-de-de, Halvern-x-klingon, Sarnic-de-de, orvo-de-de.
const std::string& registerTestPacks();

// The German title text of the Halvern-de-de test pack.
extern const char* const kGermanTitle;

} // namespace shelltest
