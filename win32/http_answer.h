#pragma once

// What the head of a WinINet request's answer says, for the manifest client
// and the file transfers alike.

#include <windows.h>
#include <wininet.h>

#include <cstdint>

namespace nivra::win32 {

// 0 when the answer has no status: a connection closed without an answer.
int QueryStatus(HINTERNET request);

// -1 when the answer gives no length, or one that is not a length.
std::int64_t QueryContentLength(HINTERNET request);

}  // namespace nivra::win32
