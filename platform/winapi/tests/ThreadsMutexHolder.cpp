// Test helper: takes the named mutex given as argument, prints "owned" (or
// "busy") and keeps it until its standard input closes, then exits without
// releasing it.
#include "winapi/kernel32.h"

#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string name = argv[1];
    const std::u16string wide(name.begin(), name.end());
    winapi::HANDLE mutex = winapi::CreateMutexW(nullptr, winapi::FALSE, wide.c_str());
    if (!mutex)
        return 3;
    const bool owned = winapi::WaitForSingleObject(mutex, 0) == winapi::WAIT_OBJECT_0;
    std::printf("%s\n", owned ? "owned" : "busy");
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
}
