#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nivra {

class FileSystem;
class SignatureVerifier;

// Files that run as programs and so must be authentic before they take a
// program's place: matched by extension, without regard to case, on the
// name as Windows will store it.
bool IsProgramFile(std::string_view fileName);

// The detached signature of a file lies beside it under its name plus ".sig",
// on the stick and on the update server alike: this gives it from the file's
// path or address.
inline std::string SignatureFileName(const std::string& path) { return path + ".sig"; }

// True when the file's signature file exists and verifies.
bool IsAuthenticFile(FileSystem& files, SignatureVerifier& verifier, const std::string& path);

using RawP256Signature = std::array<std::uint8_t, 64>;  // r || s, big-endian
using RawP256PublicKey = std::array<std::uint8_t, 64>;  // X || Y, big-endian

// The DER form that openssl writes (SEQUENCE of two INTEGERs) in the raw form
// CNG takes. Anything that is not strict DER of a P-256 signature gives nothing.
std::optional<RawP256Signature> DerSignatureToRaw(std::string_view der);

// A PEM "PUBLIC KEY" (SubjectPublicKeyInfo) of an uncompressed P-256 key.
std::optional<RawP256PublicKey> ParseP256PublicKeyPem(std::string_view pem);

}  // namespace nivra
