// Makes the test helper depend on a library of its own: the dependent build
// imports TamberSupportVersion from TamberSupport.dll, so the system must find
// that library whenever it loads the helper, and looks for it where the
// plug-in's load of the helper tells it to.
#include <windows.h>

extern "C" __declspec(dllimport) int TamberSupportVersion();

// Exported, so that the import stays whatever the linker drops.
extern "C" __declspec(dllexport) int TamberSupportUsed() { return TamberSupportVersion(); }
