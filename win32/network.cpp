#include <windows.h>
#include <wininet.h>

#include "win32/services.h"

namespace nivra::win32 {

bool WinConnectivity::IsConnected() { return InternetGetConnectedState(nullptr, 0) != 0; }

}  // namespace nivra::win32
