#include "manifest/manifest.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace nivra {
namespace {

using namespace std::string_literals;

struct SplitCase {
    const char* name;
    std::string text;
    ManifestLines lines;
};

class SplitManifestTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitManifestTextTest, GivesTheLines) { EXPECT_EQ(SplitManifestText(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, SplitManifestTextTest,
    testing::Values(
        SplitCase{"Empty", "", {}},
        SplitCase{"NoBreakAtEnd", "a=1*", {"a=1*"}},
        SplitCase{"BreakAtEndAddsNothing", "a=1*\r\n", {"a=1*"}},
        SplitCase{"OnlyCrLfIsOneEmptyLine", "\r\n", {""}},
        SplitCase{"TwoBreaksMakeAnEmptyLine", "a\r\n\r\n", {"a", ""}},
        SplitCase{"LfAlone", "a\nb\n", {"a", "b"}},
        SplitCase{"CrAlone", "a\rb", {"a", "b"}},
        SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        SplitCase{"CrCrLfIsTwoBreaks", "a\r\r\nb", {"a", "", "b"}},
        SplitCase{"MixedBreaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitCase{"NulEndsTheText", "a=1*\r\nb=2\0*x\r\nc=3*"s, {"a=1*", "b=2"}},
        SplitCase{"NulFirst", "\0a\r\n"s, {}},
        SplitCase{"ByteOrderMarkBelongsToTheFirstLine", "\xEF\xBB\xBF" "a=1*", {"\xEF\xBB\xBF" "a=1*"}},
        SplitCase{"BinaryBytesKept", "\x01\xFF\x7F=\x80*\x90", {"\x01\xFF\x7F=\x80*\x90"}}),
    [](const auto& info) { return info.param.name; });

TEST(SplitManifestText, LongLinesStayWhole)
{
    std::string line(1 << 20, 'x');
    EXPECT_EQ(SplitManifestText(line + "\r\n" + line), (ManifestLines{line, line}));
}

struct ParseCase {
    const char* name;
    const char* line;
    const char* fileName;
    const char* version;
    const char* folder;
};

class ParseManifestLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseManifestLineTest, SplitsTheFields)
{
    const auto& c = GetParam();
    TFileVersion entry = ParseManifestLine(c.line);
    EXPECT_EQ(entry.FileName, c.fileName);
    EXPECT_EQ(entry.VersionString, c.version);
    EXPECT_EQ(entry.Folder, c.folder);
    EXPECT_FALSE(entry.NeedsUpdate);
}

INSTANTIATE_TEST_SUITE_P(
    SplitRules, ParseManifestLineTest,
    testing::Values(
        ParseCase{"Plain", "Bible.zip=2024.1*bdata\\", "Bible.zip", "2024.1", "bdata\\"},
        ParseCase{"EmptyFolder", "Kelvrin.exe=3*", "Kelvrin.exe", "3", ""},
        ParseCase{"NoStar", "a=1", "a", "", "a=1"},
        ParseCase{"NoEquals", "abc*def", "", "abc", "def"},
        ParseCase{"NoEqualsNoStar", "abc", "", "", "abc"},
        ParseCase{"StarBeforeEquals", "a*b=c", "a*b", "", "b=c"},
        ParseCase{"StartsWithEquals", "=1*f", "", "1", "f"},
        ParseCase{"EndsWithStar", "a=1*", "a", "1", ""},
        ParseCase{"Empty", "", "", "", ""},
        ParseCase{"BlanksKept", " a = 1 * f ", " a ", " 1 ", " f "},
        ParseCase{"SecondEqualsInVersion", "a=1=2*f", "a", "1=2", "f"},
        ParseCase{"SecondStarInFolder", "a=1*f*g=h", "a", "1", "f*g=h"}),
    [](const auto& info) { return info.param.name; });

TEST(ParseManifest, OneEntryPerLineEmptyLinesIncluded)
{
    auto entries = ParseManifest({"a=1*", "", "b=2*x\\"});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].FileName, "");
    EXPECT_EQ(entries[2].Folder, "x\\");
}

TEST(ForEachSameFilePair, PairsExactNamesInServerOrderThenLocalOrder)
{
    const ManifestEntries server = ParseManifest({"a=1*", "b=1*", "A=1*", "a=2*", "x=1*"});
    const ManifestEntries local = ParseManifest({"b=0*", "a=0*", "a =0*", "a=9*", "=0*"});
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> pairs;
    ForEachSameFilePair(server, local, [&](const TFileVersion& s, const TFileVersion& l) {
        pairs.emplace_back(&s - server.data(), &l - local.data());
    });
    EXPECT_EQ(pairs, (std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>{{0, 1}, {0, 3}, {1, 0}, {3, 1}, {3, 3}}));
}

// A power of two of names fills the table as far as it ever gets, half its
// slots, so that many lookups collide and probe on.
TEST(ManifestIndex, FindsEveryNameOfAFullTable)
{
    constexpr std::size_t kNames = 4096;
    ManifestLines lines;
    for (std::size_t i = 0; i < kNames; ++i) lines.push_back("f" + std::to_string(i) + "=1*");
    const ManifestEntries local = ParseManifest(lines);
    const ManifestIndex index(local);
    for (std::size_t i = 0; i < kNames; ++i) {
        ASSERT_EQ(index.First("f" + std::to_string(i)), i);
        ASSERT_EQ(index.Next(i), ManifestIndex::npos);
        ASSERT_EQ(index.First("g" + std::to_string(i)), ManifestIndex::npos);
    }
}

struct SafeCase {
    const char* name;
    const char* folder;
    const char* fileName;
    bool safe;
};

class IsSafeManifestEntryTest : public testing::TestWithParam<SafeCase> {};

TEST_P(IsSafeManifestEntryTest, RefusesWhatLeavesTheFolder)
{
    TFileVersion entry;
    entry.Folder = GetParam().folder;
    entry.FileName = GetParam().fileName;
    EXPECT_EQ(IsSafeManifestEntry(entry), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IsSafeManifestEntryTest,
    testing::Values(
        SafeCase{"PlainName", "", "Kelvrin.exe", true},
        SafeCase{"OneLevelFolder", "bdata\\", "Bible.zip", true},
        SafeCase{"TwoLevels", "a\\b\\", "c.txt", true},
        SafeCase{"DotsInsideNames", "v1..2\\", "a..b.zip", true},
        SafeCase{"EmptyEntry", "", "", true},
        SafeCase{"ParentInName", "", "..\\evil.exe", false},
        SafeCase{"ParentWithSlash", "", "../evil.exe", false},
        SafeCase{"ParentAsFolder", "..\\", "a", false},
        SafeCase{"ParentInTheMiddle", "a\\..\\..\\", "b", false},
        SafeCase{"ParentAtEnd", "a\\..", "", false},
        SafeCase{"ThreeDots", "...\\", "a", false},
        SafeCase{"DotBlankDot", ". .\\", "a", false},
        SafeCase{"ParentWithTrailingBlank", ".. \\", "a", false},
        SafeCase{"ParentWithLeadingBlank", " ..\\", "a", false},
        SafeCase{"Drive", "C:\\", "a", false},
        SafeCase{"DriveRelative", "", "C:evil.exe", false},
        SafeCase{"ColonInName", "", "a:stream", false},
        SafeCase{"RootedBackslash", "\\Windows\\", "a", false},
        SafeCase{"RootedSlash", "/etc/", "a", false},
        SafeCase{"RootedName", "", "\\a.exe", false},
        SafeCase{"Unc", "\\\\server\\share\\", "a", false},
        SafeCase{"UncWithSlashes", "//server/share/", "a", false},
        // Joined without a separator: "." + ".\x" begins with "..".
        SafeCase{"JoinedMakesParent", ".", ".\\a.exe", false},
        SafeCase{"JoinedMakesParentWithSlash", "a\\.", "./b", false},
        // Windows drops a component's trailing dots and blanks: the name read
        // is not the name stored.
        SafeCase{"SingleDotComponent", ".\\", "a", false},
        SafeCase{"NameEndsInADot", "", "Tool.exe.", false},
        SafeCase{"NameEndsInABlank", "", "Tool.exe ", false},
        SafeCase{"NameEndsInDotsAndBlanks", "", "TOOL.EXE. .", false},
        SafeCase{"FolderEndsInADot", "bdata.\\", "a.zip", false},
        SafeCase{"FolderEndsInABlank", "bdata \\", "a.zip", false},
        SafeCase{"InnerComponentEndsInADot", "a.\\b\\", "c.txt", false},
        SafeCase{"LeadingBlankIsKept", "", " Tool.exe", true},
        // The programs' own settings, in any letter case and any folder.
        SafeCase{"UpdaterSettings", "", "Kelvrin.ini", false},
        SafeCase{"LauncherSettingsUpperCase", "", "NIVRAUSB.INI", false},
        SafeCase{"SettingsInAFolder", "bdata\\", "kelvrin.INI", false},
        SafeCase{"SettingsNameInsideAnother", "", "Kelvrin.ini.bak", true},
        SafeCase{"OtherIni", "", "versioncheck.ini", true}),
    [](const auto& info) { return info.param.name; });

class LocalManifestTest : public testing::Test {
protected:
    fakes::Events events;
    fakes::FakeFileSystem files{events};
};

TEST_F(LocalManifestTest, AbsentFileOrFolderIsNoCopy)
{
    EXPECT_FALSE(LoadLocalManifest(files, "C:\\prog\\", "Version.txt"));
    files.AddDirectory("C:\\prog\\Version.txt");
    EXPECT_FALSE(LoadLocalManifest(files, "C:\\prog\\", "Version.txt"));
}

TEST_F(LocalManifestTest, PresentFileGivesItsLines)
{
    files.AddFile("C:\\prog\\Version.txt", "a=1*\nb=2*\n");
    EXPECT_EQ(LoadLocalManifest(files, "C:\\prog\\", "Version.txt"), (ManifestLines{"a=1*", "b=2*"}));
    files.AddFile("C:\\prog\\Empty.txt", "");
    EXPECT_EQ(LoadLocalManifest(files, "C:\\prog\\", "Empty.txt"), ManifestLines{});
}

TEST_F(LocalManifestTest, UnreadableCopyRaises)
{
    files.AddFile("C:\\prog\\Version.txt", "a=1*");
    files.MakeUnreadable("C:\\prog\\Version.txt");
    EXPECT_THROW(LoadLocalManifest(files, "C:\\prog\\", "Version.txt"), Error);
}

TEST_F(LocalManifestTest, SaveEndsEveryLineWithCrLf)
{
    SaveLocalManifest(files, "C:\\prog\\", "Update_Contents.txt", {"a=1*", "", "b=2*x\\"});
    EXPECT_EQ(files.Content("C:\\prog\\Update_Contents.txt"), "a=1*\r\n\r\nb=2*x\\\r\n");
}

// The record is written beside the old one and takes its place in one step,
// so a write that fails half way loses nothing that was recorded.
TEST_F(LocalManifestTest, FailedSaveLeavesTheOldRecordWholeAndNoTemporaryFile)
{
    const std::string path = "C:\\prog\\Update_Contents.txt";
    for (bool renameFails : {false, true}) {
        files.AddFile(path, "old=1*\r\n");
        if (renameFails)
            files.MakeUndeletable(path);
        else
            files.MakeReadOnlyFolder(true);
        EXPECT_THROW(SaveLocalManifest(files, "C:\\prog\\", "Update_Contents.txt", {"new=2*"}), Error);
        EXPECT_EQ(files.Content(path), "old=1*\r\n");
        EXPECT_EQ(files.Paths(), std::vector<std::string>{path});
        files.MakeReadOnlyFolder(false);
    }
}

TEST_F(LocalManifestTest, SaveReplacesTheRecordInOneStep)
{
    files.AddFile("C:\\prog\\Update_Contents.txt", "old=1*\r\n");
    SaveLocalManifest(files, "C:\\prog\\", "Update_Contents.txt", {"new=2*"});
    EXPECT_EQ(files.Content("C:\\prog\\Update_Contents.txt"), "new=2*\r\n");
    EXPECT_EQ(fakes::Matching(events, "write "), std::vector<std::string>{"write C:\\prog\\Update_Contents.txt.tmp"});
    EXPECT_EQ(fakes::Matching(events, "replace "),
              std::vector<std::string>{"replace C:\\prog\\Update_Contents.txt.tmp -> C:\\prog\\Update_Contents.txt"});
}

TEST(FetchServerManifest, AsksBaseAddressPlusNameAndSplits)
{
    fakes::Events events;
    fakes::FakeServer server;
    fakes::FakeHttp http(events, server);
    server.Serve("http://h/ZenfarUSB/Version.txt", "a=1*\r\nb=2*");
    EXPECT_EQ(FetchServerManifest(http, "http://h/ZenfarUSB/", "Version.txt"), (ManifestLines{"a=1*", "b=2*"}));
    EXPECT_FALSE(FetchServerManifest(http, "http://h/ZenfarUSB/", "Missing.txt"));
    server.Serve("http://h/ZenfarUSB/Huge.txt", std::string(kMaxManifestBytes + 1, 'x'));
    EXPECT_FALSE(FetchServerManifest(http, "http://h/ZenfarUSB/", "Huge.txt"));
}

// Only a failed request is a failed fetch: an error of the program's own
// must not pass for an unreachable server.
TEST(FetchServerManifest, OtherErrorsAreNotAFailedFetch)
{
    struct BrokenClient : HttpClient {
        std::string Get(const std::string&, std::size_t) override { throw Error("out of memory"); }
        std::int64_t Head(const std::string&) override { return -1; }
    } http;
    EXPECT_THROW(FetchServerManifest(http, "http://h/ZenfarUSB/", "Version.txt"), Error);
}

}  // namespace
}  // namespace nivra
