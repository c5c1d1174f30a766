#pragma once

// What the head of a WinINet request's answer says, for the manifest client
// and the file transfers alike.

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <cstdint>

namespace nivra::win32 {

// Under Wine, WinINet honours none of its own time-outs once a request is
// under way, so every request runs on a worker thread that the caller waits
// for this long at most: connecting, sending and the head of the answer (and
// for a manifest or a size request, its whole body too).
inline constexpr std::chrono::milliseconds kAnswerDeadline{8000};

// 0 when the answer has no status: a connection closed without an answer.
int QueryStatus(HINTERNET request);

// -1 when the answer gives no length, or one that is not a length.
std::int64_t QueryContentLength(HINTERNET request);

}  // namespace nivra::win32
