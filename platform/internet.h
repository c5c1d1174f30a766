#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nivra {

// One URL being read from the server; closing happens on destruction.
class UrlTransfer {
public:
    virtual ~UrlTransfer() = default;

    virtual int StatusCode() = 0;
    // The length the answer announces, or -1 when it announces none.
    virtual std::int64_t ContentLength() = 0;
    // Reads at most `size` bytes; false when the read fails (a reset, a
    // time-out). A successful read of 0 bytes is the end of the data.
    virtual bool Read(char* buffer, std::size_t size, std::size_t& read) = 0;
};

// An internet session with the system's configured settings.
class InternetSession {
public:
    virtual ~InternetSession() = default;
    // Always from the server, never from the cache; nothing when it gives no handle.
    virtual std::unique_ptr<UrlTransfer> OpenUrl(const std::string& url) = 0;
};

class Internet {
public:
    virtual ~Internet() = default;
    // Nothing when the system gives no handle.
    virtual std::unique_ptr<InternetSession> Open() = 0;
};

}  // namespace nivra
