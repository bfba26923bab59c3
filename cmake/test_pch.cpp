// Host of the test programs' shared precompiled headers.
int main()
{
    return 0;
}
