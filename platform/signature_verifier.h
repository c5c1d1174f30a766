#pragma once

#include <string>

namespace nivra {

// Checks a detached signature of a program file against the release keys
// built into the program.
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;

    // True when the DER-encoded ECDSA P-256 signature over the SHA-256 of
    // the file verifies with one of the release keys. Never raises.
    virtual bool Verify(const std::string& path, const std::string& derSignature) = 0;
};

}  // namespace nivra
