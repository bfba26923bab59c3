// The program: everything it does is in velmora_main.
#include "halv/ProgramEntry.h"

int main(int argc, char** argv)
{
    return halv::velmoraMain(argc, argv);
}
