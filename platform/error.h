#pragma once

#include <stdexcept>
#include <string>

namespace nivra {

// The one error type of both programs. The message is UTF-8 text that a
// user may see (the updater shows a database error's own text).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A request to the update server that did not give a usable answer: no
// connection, a time-out, a status outside 2xx, an oversized body.
class HttpError : public Error {
public:
    using Error::Error;
};

}  // namespace nivra
