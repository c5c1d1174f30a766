#include <windows.h>

#include "win32/services.h"

namespace nivra::win32 {
namespace {

// The engine's initialisation entry: interface version, environment record
// (null for the defaults); 0 means no error.
using DbiInitFnProc = unsigned short(WINAPI*)(unsigned short version, void* environment);

constexpr unsigned short kInterfaceVersion = 500;

}  // namespace

bool BorlandDatabaseEngine::IsDatabaseEngineReady()
{
    // The engine is looked for where the system keeps libraries, never in the
    // current folder, which may be anyone's.
    SetDllDirectoryA("");
    // Keep a broken engine installation from stopping the start with a system box.
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA("IDAPI32.DLL");
    SetErrorMode(previousMode);
    if (!library) return false;

    // The engine stays loaded and initialised until the program ends.
    auto init = reinterpret_cast<DbiInitFnProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "DbiInitFn")));
    if (!init) return false;
    return init(kInterfaceVersion, nullptr) == 0;
}

}  // namespace nivra::win32
