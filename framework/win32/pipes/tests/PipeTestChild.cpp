// The far end of the child-process pipe tests: connects to the pipe named by
// its argument and answers every framed message with its bytes inverted.
#include "orvo/win32/CPipeClient.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pipe_test_child NAME\n");
        return 2;
    }
    try {
        auto client = orvo::createObject<orvo::win32::CPipeClient>(orvo::String::fromLatin1Text(argv[1]));
        if (!client->open()) {
            std::fprintf(stderr, "pipe_test_child: could not open the pipe\n");
            return 3;
        }
        for (;;) {
            std::uint32_t size = 0;
            client->read(&size, sizeof size);
            if (size == 0xFFFFFFFFu) {
                return 0;
            }
            std::vector<unsigned char> bytes(size);
            client->read(bytes.data(), size);
            for (unsigned char& byte : bytes) {
                byte = static_cast<unsigned char>(~byte);
            }
            client->write(&size, sizeof size);
            client->write(bytes.data(), static_cast<std::int32_t>(size));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pipe_test_child: %s\n", error.what());
        return 1;
    }
}
