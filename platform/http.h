#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nivra {

// The HTTP client the manifests, signatures and size requests go through:
// HTTP/1.1, redirects not followed, the cache bypassed. Every request that
// does not end in a whole 2xx answer raises HttpError.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // GET; the body byte for byte, with no character-set conversion. A body
    // over maxBytes, or one that ends short of its Content-Length, raises.
    virtual std::string Get(const std::string& url, std::size_t maxBytes) = 0;
    // HEAD; the answer's Content-Length, or -1 when it has no usable one.
    virtual std::int64_t Head(const std::string& url) = 0;
};

// Reads a Content-Length header value: blanks and control characters at
// both ends are dropped, the rest must be a decimal number that fits in 63
// bits. Anything else gives -1.
std::int64_t ParseContentLength(std::string_view value);

}  // namespace nivra
