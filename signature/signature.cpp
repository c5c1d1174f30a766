#include "signature/signature.h"

#include <algorithm>
#include <vector>

#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/signature_verifier.h"

namespace nivra {
namespace {

constexpr std::string_view kProgramExtensions[] = {".exe", ".dll", ".ocx", ".bpl", ".cpl", ".scr",
                                                   ".com", ".sys", ".drv", ".msi", ".bat", ".cmd"};

// A reader of DER that refuses anything malformed instead of reading past its end.
class DerReader {
public:
    explicit DerReader(std::string_view data) : data_(data) {}

    bool AtEnd() const { return pos_ == data_.size(); }

    // One element of the given tag; its contents in `contents`.
    bool Read(std::uint8_t tag, std::string_view& contents)
    {
        if (data_.size() - pos_ < 2 || static_cast<std::uint8_t>(data_[pos_]) != tag) return false;
        std::size_t length = static_cast<std::uint8_t>(data_[pos_ + 1]);
        std::size_t header = 2;
        if (length & 0x80) {
            const std::size_t bytes = length & 0x7F;
            if (bytes == 0 || bytes > 2 || data_.size() - pos_ < 2 + bytes) return false;
            length = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                length = (length << 8) | static_cast<std::uint8_t>(data_[pos_ + 2 + i]);
            if (length < 0x80 || (bytes == 2 && length < 0x100)) return false;  // not minimal
            header += bytes;
        }
        if (data_.size() - pos_ - header < length) return false;
        contents = data_.substr(pos_ + header, length);
        pos_ += header + length;
        return true;
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// A positive DER INTEGER of at most 32 significant bytes, right-aligned.
bool ReadScalar(DerReader& reader, std::uint8_t* out32)
{
    std::string_view value;
    if (!reader.Read(0x02, value) || value.empty()) return false;
    const auto first = static_cast<std::uint8_t>(value[0]);
    if (first & 0x80) return false;  // negative
    if (first == 0) {
        if (value.size() == 1) return false;  // zero is no valid scalar
        if (!(static_cast<std::uint8_t>(value[1]) & 0x80)) return false;  // not minimal
        value.remove_prefix(1);
    }
    if (value.size() > 32) return false;
    std::fill(out32, out32 + 32, 0);
    std::copy(value.begin(), value.end(), out32 + (32 - value.size()));
    return true;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') { ++padding; continue; }
        else if (std::isspace(static_cast<unsigned char>(c))) continue;
        else return std::nullopt;
        if (padding) return std::nullopt;  // data after padding
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1 || padding > 2) return std::nullopt;
    if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

}  // namespace

bool IsProgramFile(std::string_view fileName)
{
    // Read as Windows will store it: "Tool.exe." becomes Tool.exe.
    const std::string_view stored = NameAsStored(fileName);
    return std::any_of(std::begin(kProgramExtensions), std::end(kProgramExtensions),
                       [&](std::string_view ext) { return EndsWithNoCase(stored, ext); });
}

bool IsAuthenticFile(FileSystem& files, SignatureVerifier& verifier, const std::string& path)
{
    const std::string signaturePath = SignatureFileName(path);
    if (!files.IsFile(signaturePath)) return false;
    try {
        return verifier.Verify(path, files.ReadAll(signaturePath));
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<RawP256Signature> DerSignatureToRaw(std::string_view der)
{
    DerReader outer(der);
    std::string_view sequence;
    if (!outer.Read(0x30, sequence) || !outer.AtEnd()) return std::nullopt;
    DerReader inner(sequence);
    RawP256Signature raw{};
    if (!ReadScalar(inner, raw.data()) || !ReadScalar(inner, raw.data() + 32) || !inner.AtEnd())
        return std::nullopt;
    return raw;
}

std::optional<RawP256PublicKey> ParseP256PublicKeyPem(std::string_view pem)
{
    constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
    constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";
    const auto begin = pem.find(kBegin);
    const auto end = pem.find(kEnd);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return std::nullopt;
    const auto der = Base64Decode(pem.substr(begin + kBegin.size(), end - begin - kBegin.size()));
    if (!der) return std::nullopt;

    // SEQUENCE { SEQUENCE { OID id-ecPublicKey, OID prime256v1 }, BIT STRING 00 04 X Y }
    static const std::string_view kAlgorithm("\x06\x07\x2a\x86\x48\xce\x3d\x02\x01"
                                             "\x06\x08\x2a\x86\x48\xce\x3d\x03\x01\x07",
                                             19);
    std::string_view data(reinterpret_cast<const char*>(der->data()), der->size());
    DerReader outer(data);
    std::string_view info, algorithm, bits;
    if (!outer.Read(0x30, info) || !outer.AtEnd()) return std::nullopt;
    DerReader fields(info);
    if (!fields.Read(0x30, algorithm) || algorithm != kAlgorithm) return std::nullopt;
    if (!fields.Read(0x03, bits) || !fields.AtEnd()) return std::nullopt;
    if (bits.size() != 66 || bits[0] != 0 || bits[1] != 4) return std::nullopt;
    RawP256PublicKey key{};
    std::copy(bits.begin() + 2, bits.end(), key.begin());
    return key;
}

}  // namespace nivra
