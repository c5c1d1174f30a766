#include <windows.h>
#include <bcrypt.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "signature/signature.h"
#include "win32/handles.h"
#include "win32/services.h"

namespace nivra::win32 {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

struct AlgorithmTraits {
    using Handle = BCRYPT_ALG_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptCloseAlgorithmProvider(h, 0); }
};

struct HashTraits {
    using Handle = BCRYPT_HASH_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptDestroyHash(h); }
};

struct KeyTraits {
    using Handle = BCRYPT_KEY_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { BCryptDestroyKey(h); }
};

using UniqueAlgorithm = UniqueHandle<AlgorithmTraits>;
using UniqueHash = UniqueHandle<HashTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;

// No provider when the system has none for the algorithm.
UniqueAlgorithm OpenAlgorithm(const wchar_t* id)
{
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle, id, nullptr, 0))) return {};
    return UniqueAlgorithm(handle);
}

// The file's SHA-256; nothing when it cannot be read or hashed.
std::optional<std::array<UCHAR, 32>> Sha256OfFile(const std::string& path)
{
    UniqueAlgorithm sha = OpenAlgorithm(BCRYPT_SHA256_ALGORITHM);
    UniqueHash hash;
    if (!sha || !Succeeded(BCryptCreateHash(sha.get(), hash.put(), nullptr, 0, nullptr, 0, 0)))
        return std::nullopt;

    bool hashed = true;
    try {
        ReadInBlocks(path, [&](const char* data, std::size_t size) {
            auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data));
            hashed = hashed && Succeeded(BCryptHashData(hash.get(), bytes, static_cast<ULONG>(size), 0));
        });
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!hashed) return std::nullopt;
    std::array<UCHAR, 32> digest{};
    if (!Succeeded(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0)))
        return std::nullopt;
    return digest;
}

}  // namespace

CngSignatureVerifier::CngSignatureVerifier(const std::vector<std::string>& publicKeysPem)
{
    for (const auto& pem : publicKeysPem)
        if (auto key = ParseP256PublicKeyPem(pem)) keys_.push_back(*key);
}

bool CngSignatureVerifier::Verify(const std::string& path, const std::string& derSignature)
{
    auto signature = DerSignatureToRaw(derSignature);
    if (!signature || keys_.empty()) return false;
    auto digest = Sha256OfFile(path);
    if (!digest) return false;

    UniqueAlgorithm ecdsa = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM);
    if (!ecdsa) return false;
    for (const auto& publicKey : keys_) {
        std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + publicKey.size());
        auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
        header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
        header->cbKey = 32;
        std::copy(publicKey.begin(), publicKey.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));

        UniqueKey key;
        if (!Succeeded(BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, key.put(),
                                           blob.data(), static_cast<ULONG>(blob.size()), 0)))
            continue;
        if (Succeeded(BCryptVerifySignature(key.get(), nullptr, digest->data(),
                                            static_cast<ULONG>(digest->size()), signature->data(),
                                            static_cast<ULONG>(signature->size()), 0)))
            return true;
    }
    return false;
}

}  // namespace nivra::win32
