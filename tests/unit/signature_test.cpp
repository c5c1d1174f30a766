/*
 * Checks the path from a signature's bytes to a verdict on a file. The first tests build small DER
 * structures by hand and check which ones become raw r and s values, with r at offset 0 and s at
 * offset 32. The others cover the PEM public key, the file names that count as programs, and the
 * lookup of a ".sig" file beside the file it vouches for.
 */
#include "signature/signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes.h"

namespace nivra {
namespace {

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// Writes tag 0x02, one length byte and the value: Integer(33, 0x00, 0x80) gives 02 21 00 and then
// 32 bytes of 80. One length byte is DER's short form, so length must stay below 128.
std::string Integer(std::size_t length, int first, int fill = 0x11)
{
    std::string v(length, static_cast<char>(fill));
    if (length) v[0] = static_cast<char>(first);
    return Bytes({0x02, static_cast<int>(length)}) + v;
}

// The contents too must stay below 128 bytes; two 32-byte integers take 34 bytes each, 68 (0x44)
// together.
std::string Sequence(const std::string& contents)
{
    return Bytes({0x30, static_cast<int>(contents.size())}) + contents;
}

TEST(DerSignatureToRaw, AcceptsStrictDerOfTwoScalars)
{
    // A 33-byte r (leading zero before a high byte) and a short s.
    auto raw = DerSignatureToRaw(Sequence(Integer(33, 0x00, 0x80) + Integer(31, 0x05)));
    ASSERT_TRUE(raw);
    // The sign byte 0x00 is dropped, so r fills bytes 0 to 31 exactly.
    EXPECT_EQ((*raw)[0], 0x80);
    EXPECT_EQ((*raw)[31], 0x80);
    EXPECT_EQ((*raw)[32], 0x00);  // s right-aligned
    EXPECT_EQ((*raw)[33], 0x05);
}

TEST(DerSignatureToRaw, RefusesMalformedDer)
{
    // Its first byte 0x12 leaves the sign bit clear and needs no padding, so this half is valid
    // and each case fails for its named reason.
    const std::string good = Integer(32, 0x12);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a sequence", Bytes({0x31, 0x00})},
        {"length past the end", Bytes({0x30, 0x50}) + good + good},
        {"trailing bytes", Sequence(good + good) + "x"},
        {"one integer", Sequence(good)},
        {"three integers", Sequence(good + good + good)},
        {"negative", Sequence(Integer(32, 0x80) + good)},
        {"zero", Sequence(Bytes({0x02, 0x01, 0x00}) + good)},
        {"empty integer", Sequence(Bytes({0x02, 0x00}) + good)},
        {"not minimal", Sequence(Integer(33, 0x00, 0x12) + good)},
        {"too long", Sequence(Integer(34, 0x00, 0x80) + good)},
        {"wrong tag", Sequence(Bytes({0x04, 0x01, 0x01}) + good)},
        {"long form not minimal", Bytes({0x30, 0x81, 0x44}) + good + good},
        {"long form truncated", Bytes({0x30, 0x82, 0x01})},
        {"indefinite length", Bytes({0x30, 0x80}) + good + good + Bytes({0, 0})},
    };
    for (const auto& [name, der] : cases) EXPECT_FALSE(DerSignatureToRaw(der)) << name;
}

TEST(ParseP256PublicKeyPem, ReadsTheTestKey)
{
    std::ifstream in(std::string(NIVRA_SOURCE_DIR) + "/tests/keys/test-release-pub.pem");
    std::stringstream pem;
    pem << in.rdbuf();
    auto key = ParseP256PublicKeyPem(pem.str());
    ASSERT_TRUE(key);

    std::string broken = pem.str();
    // The BEGIN line takes 26 characters, so index 40 falls in the Base64 text, and the swap
    // changes that character whatever it was.
    broken[40] = broken[40] == 'A' ? 'B' : 'A';
    // A changed key may be refused or may parse as another key, but it must not equal the
    // original.
    EXPECT_FALSE(ParseP256PublicKeyPem(broken) && *ParseP256PublicKeyPem(broken) == *key);
    EXPECT_FALSE(ParseP256PublicKeyPem("-----BEGIN PUBLIC KEY-----\n!!!\n-----END PUBLIC KEY-----"));
    EXPECT_FALSE(ParseP256PublicKeyPem("no key here"));
}

TEST(IsProgramFile, MatchesProgramExtensionsWithoutRegardToCase)
{
    for (const char* name : {"a.exe", "B.EXE", "x.Dll", "c.ocx", "d.bpl", "e.msi"}) EXPECT_TRUE(IsProgramFile(name)) << name;
    // Windows stores these as Tool.exe: they are program files all the same.
    for (const char* name : {"Tool.exe.", "Tool.exe ", "TOOL.EXE. .", "a.dll..."}) EXPECT_TRUE(IsProgramFile(name)) << name;
    // The last extension decides, so "a.exe.txt" is no program, and "exe" without a dot has no
    // extension.
    for (const char* name : {"a.zip", "exe", "a.exe.txt", "Update_Main.txt", "a.sig"})
        EXPECT_FALSE(IsProgramFile(name)) << name;
}

TEST(IsAuthenticFile, NeedsASignatureFileThatVerifies)
{
    fakes::Events events;
    fakes::FakeFileSystem files(events);
    fakes::FakeVerifier verifier(files);
    files.AddFile("C:\\p\\a.exe", "code");
    EXPECT_FALSE(IsAuthenticFile(files, verifier, "C:\\p\\a.exe"));
    files.AddFile("C:\\p\\a.exe.sig", "forged");
    EXPECT_FALSE(IsAuthenticFile(files, verifier, "C:\\p\\a.exe"));
    files.AddFile("C:\\p\\a.exe.sig", fakes::FakeVerifier::Sign("code"));
    EXPECT_TRUE(IsAuthenticFile(files, verifier, "C:\\p\\a.exe"));
    // The signature verified a moment ago; one that cannot be read counts as none.
    files.MakeUnreadable("C:\\p\\a.exe.sig");
    EXPECT_FALSE(IsAuthenticFile(files, verifier, "C:\\p\\a.exe"));
}

}  // namespace
}  // namespace nivra
