// A library that a program never asks for by full path: put beside the test program and
// in its current folder, where an attacker could put a DLL named like a system one.
extern "C" __declspec(dllexport) int Planted()
{
    return 1;
}
