// Helper program of win32_tests: what must happen in another process.
//   hold-mutex NAME  locks the named mutex, prints "locked", then holds it
//                    until its standard input ends.
//   exit-order       makes three singletons (the second one's creator uses
//                    the first) and prints each release at exit.

#include "orvo/MutexFactory.h"
#include "orvo/Singleton.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using orvo::P;

class CService;
const P<CService>& getFirst();

class CService : public orvo::CObject {
public:
    // The holder is passed as a function and called only in the destructor, which prints whether
    // the holder still counts as ready while its object is being released.
    CService(const char* name, orvo::TSingleton<CService>* (*holder)()) : m_name(name), m_holder(holder) {}
    ~CService() override { std::printf("release %s ready=%d\n", m_name, m_holder()->isReady() ? 1 : 0); }

private:
    const char* m_name;
    orvo::TSingleton<CService>* (*m_holder)();
};

bool firstOnce = false;
bool secondOnce = false;
bool thirdOnce = false;

// Declared early because the holders take the creators' addresses and the creators refer back to
// the holders.
P<CService> makeFirst();
P<CService> makeSecond();
P<CService> makeThird();

// constinit makes the compiler reject any start-up code for the holders, so they are usable before
// other globals are initialised.
constinit orvo::TSingleton<CService> firstHolder([] { return &firstOnce; }, &makeFirst);
constinit orvo::TSingleton<CService> secondHolder([] { return &secondOnce; }, &makeSecond);
constinit orvo::TSingleton<CService> thirdHolder([] { return &thirdOnce; }, &makeThird);

P<CService> makeFirst()
{
    std::printf("create first\n");
    return orvo::createObject<CService>("first", [] { return &firstHolder; });
}
P<CService> makeSecond()
{
    // Makes sure the first singleton exists before the second is created, so "create first" is
    // printed before "create second".
    getFirst();
    std::printf("create second\n");
    return orvo::createObject<CService>("second", [] { return &secondHolder; });
}
P<CService> makeThird()
{
    std::printf("create third\n");
    return orvo::createObject<CService>("third", [] { return &thirdHolder; });
}

const P<CService>& getFirst()
{
    return firstHolder.get();
}
const P<CService>& getSecond()
{
    return secondHolder.get();
}
const P<CService>& getThird()
{
    return thirdHolder.get();
}

int holdMutex(const char* name)
{
    P<orvo::IMutex> mutex = orvo::getMutexFactory()->createGlobalMutex(
        orvo::String::fromUTF8(name, static_cast<int>(std::strlen(name))));
    mutex->lock();
    std::printf("locked\n");
    // Output to a pipe is buffered. Without the flush a waiting parent would not see "locked"
    // while this process blocks in read.
    std::fflush(stdout);
    char c;
    // The bytes themselves are ignored; end of input or a read error ends the loop and lets the
    // mutex go.
    while (read(0, &c, 1) > 0) {
    }
    mutex->unlock();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "hold-mutex") == 0) {
        return holdMutex(argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], "exit-order") == 0) {
        // Asking for the second one first creates both, and the later getFirst call finds its
        // object ready and prints nothing.
        getSecond();
        getThird();
        getFirst();
        std::printf("main done\n");
        // The objects are released during exit, so their lines follow "main done".
        return 0;
    }
    std::fprintf(stderr, "usage: %s hold-mutex NAME | exit-order\n", argv[0]);
    return 2;
}
