// Test module loaded by LoadLibraryW("threadsprobe.dll").
extern "C" __attribute__((visibility("default"))) int threadsProbeAnswer()
{
    return 42;
}
