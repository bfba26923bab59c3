#pragma once

// Loading the plug-in library by the absolute path of its installed file.

#include <string>

namespace vantel::binding {

using Function = void (*)();

// The plug-in "vantelplugin.dll" from the program's folder, else from its
// ../lib; never through the library search path. Null when neither has it.
void* loadPluginLibrary();
void freePluginLibrary(void* module);
// The named export, or null.
Function findFunction(void* module, const char* name);

// "Could not load vantelplugin.dll" and "Could not find function in dll:
// Functionname: <name>", UTF-8.
const char* loadFailureText();
std::string missingFunctionText(const char* name);

} // namespace vantel::binding
