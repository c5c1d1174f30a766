// The two update runs of the updater over fakes: the program update and the
// content package update.

#include <gtest/gtest.h>

#include <limits>

#include "updater_fixture.h"

namespace nivra {
namespace {

using fakes::IndexOf;
using fakes::InOrder;
using fakes::Matching;

// -- program update

class ProgramUpdateTest : public UpdaterFixture {
protected:
    // Going through Offer puts a matching signature beside the manifest as well.
    void ServeManifest(const std::string& text) { Offer(kMainBase, "Update_Main.txt", text); }
};

// Follows one complete run: compare the manifests, ask for sizes, put the question, end the
// running programs, pause, show the window, download, and store the manifest.
TEST_F(ProgramUpdateTest, DownloadsChangedFilesAfterTheQuestionAndTheManifestLast)
{
    // Each line reads name=version*folder. Against the local copy below, the manifest goes from 4
    // to 5 and the program from 1 to 2, help.chm is new, and same.dll is equal and so gets no
    // request.
    const std::string manifest = "Update_Main.txt=5*\r\nZenfarBibleUSB.exe=2*\r\nhelp.chm=1*doc\\\r\nsame.dll=1*\r\n";
    ServeManifest(manifest);
    files.AddFile("C:\\My USB\\Update_Main.txt", "Update_Main.txt=4*\r\nZenfarBibleUSB.exe=1*\r\nsame.dll=1*\r\n");
    // 600000 and 500000 bytes are each below one megabyte, but their sum of 1100000 is above
    // 1048576. The "1MB" in the question therefore shows that sizes are added first and truncated
    // afterwards.
    Offer(kMainBase, "ZenfarBibleUSB.exe", std::string(600'000, 'z'));
    Offer(kMainBase, "help.chm", std::string(500'000, 'h'));

    Start("Kelvrin.exe Main");

    EXPECT_EQ(Matching(events, "ask "),
              (std::vector<std::string>{"ask 1MB 용량의 업데이트가 있습니다. 업데이트를 하시겠습니까?"}));
    // The first three requests size the files in manifest order for the question. The last three
    // come from the downloads, where the manifest has moved to the end.
    EXPECT_EQ(Matching(events, "head "),
              (std::vector<std::string>{"head " + kMainBase + "Update_Main.txt", "head " + kMainBase + "ZenfarBibleUSB.exe",
                                        "head " + kMainBase + "help.chm",
                                        // the downloads' own size requests
                                        "head " + kMainBase + "ZenfarBibleUSB.exe", "head " + kMainBase + "help.chm",
                                        "head " + kMainBase + "Update_Main.txt"}));
    EXPECT_EQ(Matching(events, "end "), (std::vector<std::string>{"end TfrmZenfar 4", "end TQestral_F 4",
                                                                  "end TfrmKuvrellViewer 4", "end TfrmSonvara_F 4",
                                                                  "end TfrmMelvaro_F 4"}));
    // The pause falls between the last end request and the window, so no file is replaced right
    // after the programs were told to end.
    EXPECT_TRUE(InOrder(events, {"end TfrmMelvaro_F 4", "sleep 2000", "window show"}));
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"open url " + kMainBase + "ZenfarBibleUSB.exe",
                                                     "open url " + kMainBase + "help.chm",
                                                     "open url " + kMainBase + "Update_Main.txt"}));
    // The text is cleared once at the start, then shows each file with its folder, in download
    // order.
    EXPECT_EQ(Matching(events, "status "), (std::vector<std::string>{"status ", "status \\ZenfarBibleUSB.exe",
                                                                     "status \\doc\\help.chm",
                                                                     "status \\Update_Main.txt"}));
    EXPECT_NE(IndexOf(events, "mkdir C:\\My USB\\doc\\"), -1);
    EXPECT_EQ(files.Content("C:\\My USB\\doc\\help.chm").size(), 500'000u);
    // The stored copy equals the server's text, so a next run against the same manifest finds
    // nothing changed.
    EXPECT_EQ(files.Content("C:\\My USB\\Update_Main.txt"), manifest);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(window.visible, false);
}

// Without a local manifest a.exe counts as new, so the question does come up. Declining it must
// leave the running programs alone and the window hidden.
TEST_F(ProgramUpdateTest, AnswerOtherThanYesChangesNothing)
{
    ServeManifest("a.exe=2*\r\n");
    Offer(kMainBase, "a.exe", "new");
    app.answerYes = false;
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Matching(events, "ask ").size(), 1u);
    EXPECT_TRUE(Matching(events, "end ").empty());
    EXPECT_TRUE(Transfers().empty());
    EXPECT_EQ(IndexOf(events, "window show"), -1);
}

// Equal versions on both sides flag no entry, and the run stops before the first size request.
TEST_F(ProgramUpdateTest, NothingChangedMeansNoRequestNoQuestion)
{
    ServeManifest("a.exe=1*\r\n");
    files.AddFile("C:\\My USB\\Update_Main.txt", "a.exe=1*\r\n");
    Start("Kelvrin.exe Main");
    EXPECT_TRUE(Matching(events, "head ").empty());
    EXPECT_TRUE(Matching(events, "ask ").empty());
    EXPECT_TRUE(Matching(events, "end ").empty());
}

// No manifest is served here. The local copy exists but is not even read, because the run ends at
// the failed fetch.
TEST_F(ProgramUpdateTest, UnreachableManifestShowsItsOwnMessageOnly)
{
    files.AddFile("C:\\My USB\\Update_Main.txt", "a.exe=1*\r\n");
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("message ") + kNoServerMainManifest}));
    EXPECT_TRUE(Matching(events, "read ").empty());
}

// The size of a.exe is known, but missing.exe has no answer, and one failed size request is enough
// to stop. This happens before the question, so no program has been ended yet.
TEST_F(ProgramUpdateTest, FailedSizeRequestEndsTheRunBeforeTheQuestion)
{
    ServeManifest("a.exe=2*\r\nmissing.exe=1*\r\n");
    Offer(kMainBase, "a.exe", "new");
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("message ") + kMainUpdateFailed}));
    EXPECT_TRUE(Matching(events, "ask ").empty());
    EXPECT_TRUE(Matching(events, "end ").empty());
    EXPECT_TRUE(Transfers().empty());
}

TEST_F(ProgramUpdateTest, FailedDownloadKeepsTheOldManifest)
{
    ServeManifest("Update_Main.txt=2*\r\na.exe=2*\r\nb.txt=2*\r\n");
    files.AddFile("C:\\My USB\\Update_Main.txt", "Update_Main.txt=1*\r\na.exe=1*\r\nb.txt=1*\r\n");
    Offer(kMainBase, "a.exe", "tampered");
    // Offer has just stored a matching signature; this replaces it, so a.exe arrives but does not
    // verify.
    server.Serve(kMainBase + "a.exe.sig", "forged");
    Offer(kMainBase, "b.txt", "text");

    Start("Kelvrin.exe Main");

    // A failed file does not stop the ones after it: b.txt is still fetched, and just the manifest
    // is held back.
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"open url " + kMainBase + "a.exe", "open url " + kMainBase + "b.txt"}));
    // Keeping the old versions is what makes the next run try again: a.exe still stands at 1
    // against the server's 2 and is flagged once more.
    EXPECT_EQ(files.Content("C:\\My USB\\Update_Main.txt"), "Update_Main.txt=1*\r\na.exe=1*\r\nb.txt=1*\r\n");
    EXPECT_EQ(files.Content("C:\\My USB\\b.txt"), "text");
    // The file that failed verification must not stay in the program folder.
    EXPECT_FALSE(files.Has("C:\\My USB\\a.exe"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("message ") + kSignatureFailure}));
}

// Windows stores every one of these lines as the manifest, so each waits
// until every other file has arrived.
TEST_F(ProgramUpdateTest, EveryLineOfTheManifestsNameComesLast)
{
    // Three spellings of the manifest's name stand among two ordinary files. The ordinary ones go
    // first, and the three keep their own order at the end, as the expected transfers show.
    ServeManifest("Update_Main.txt=2*\r\nupdate_main.txt=2*\r\na.txt=2*\r\nUPDATE_MAIN.TXT=3*\r\nb.txt=2*\r\n");
    for (const char* name : {"update_main.txt", "UPDATE_MAIN.TXT", "a.txt", "b.txt"}) Offer(kMainBase, name, name);
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"open url " + kMainBase + "a.txt", "open url " + kMainBase + "b.txt",
                                                     "open url " + kMainBase + "Update_Main.txt",
                                                     "open url " + kMainBase + "update_main.txt",
                                                     "open url " + kMainBase + "UPDATE_MAIN.TXT"}));
}

// The manifest is listed here in lower case. If the name were compared by letter case, it would
// count as an ordinary file, be stored first, and mark a.txt as current although it never arrived.
TEST_F(ProgramUpdateTest, NoLineOfTheManifestsNameAfterAFailedDownload)
{
    ServeManifest("update_main.txt=2*\r\na.txt=2*\r\n");
    Offer(kMainBase, "update_main.txt", "update_main.txt=2*\r\na.txt=2*\r\n");
    server.Serve(kMainBase + "a.txt", "a").opens = false;  // sized, but never transferred
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"open url " + kMainBase + "a.txt"}));
    EXPECT_FALSE(files.Has("C:\\My USB\\Update_Main.txt"));
}

TEST_F(ProgramUpdateTest, SizeSumStopsAtTheLargestCountInsteadOfOverflowing)
{
    // Two sizes of 9223372036854775807 would overflow a signed 64-bit sum, which is undefined
    // behaviour in C++. The sum stays at that maximum instead, which makes 8796093022207
    // megabytes.
    ServeManifest("a.txt=1*\r\nb.txt=1*\r\n");
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    server.Serve(kMainBase + "a.txt", "").headLength = kHuge;
    server.Serve(kMainBase + "b.txt", "").headLength = kHuge;
    // The bodies are empty, so the run is stopped at the question and no download is tried.
    app.answerYes = false;
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Matching(events, "ask "),
              std::vector<std::string>{"ask " + MegabyteFigure(kHuge) + kSizeQuestionTail});
}

// A folder that cannot be made is treated more strictly than a failed download: the run ends
// there. The file before it, a.txt, stays in place, and c.txt after it is not fetched.
TEST_F(ProgramUpdateTest, TwoLevelFolderWithAMissingFirstLevelEndsTheRun)
{
    ServeManifest("a.txt=1*\r\nb.txt=1*x\\y\\\r\nc.txt=1*\r\n");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) Offer(kMainBase, name, name);
    files.MakeDirectoryFailFor("C:\\My USB\\x\\y\\");
    Start("Kelvrin.exe Main");
    EXPECT_EQ(files.Content("C:\\My USB\\a.txt"), "a.txt");
    EXPECT_FALSE(files.Has("C:\\My USB\\c.txt"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("message ") + kMainUpdateFailed}));
}

TEST_F(ProgramUpdateTest, RefusedEntriesAreSkippedAndNotCounted)
{
    // The first name climbs out of the program folder and the last folder names a drive, so both
    // entries are refused. x.txt is not served at all: a size request for it would fail and end
    // the run before the question.
    ServeManifest("..\\evil.exe=1*\r\nok.txt=1*\r\nx.txt=1*C:\\\r\n");
    Offer(kMainBase, "..\\evil.exe", std::string(5'000'000, 'e'));
    Offer(kMainBase, "ok.txt", "fine");
    Start("Kelvrin.exe Main");
    // The refused file's 5000000 bytes would have made the figure 4, so 0 shows they were left
    // out.
    EXPECT_EQ(Matching(events, "ask ").front().substr(0, 6), "ask 0M");
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"open url " + kMainBase + "ok.txt"}));
}

TEST_F(ProgramUpdateTest, SizeAnswerWithoutLengthAddsNothing)
{
    ServeManifest("a.txt=1*\r\nb.txt=1*\r\n");
    // Exactly two megabytes, so that adding the -1 of b.txt by mistake would drop the figure to 1.
    Offer(kMainBase, "a.txt", std::string(2 * 1048576, 'a'));
    server.Serve(kMainBase + "b.txt", "b").headLength = -1;  // HEAD without a length
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Matching(events, "ask ").front().substr(0, 6), "ask 2M");
}

// One comparison of two manifests. An empty local means there is no local copy, which differs from
// a copy without lines; flags holds one expected value for each server entry, in the server's
// order.
struct FlagCase {
    const char* name;
    ManifestLines server;
    std::optional<ManifestLines> local;
    std::vector<bool> flags;
};

class FlagChangedEntriesTest : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagChangedEntriesTest, FlagsNewAndChangedEntries)
{
    ManifestEntries server = ParseManifest(GetParam().server);
    std::optional<ManifestEntries> local;
    if (GetParam().local) local = ParseManifest(*GetParam().local);
    // A null pointer stands for the missing local copy.
    const bool any = FlagChangedEntries(server, local ? &*local : nullptr);
    std::vector<bool> flags;
    for (const auto& e : server) flags.push_back(e.NeedsUpdate);
    EXPECT_EQ(flags, GetParam().flags);
    // The result must be true exactly when at least one entry is flagged, since it tells the
    // caller whether there is anything to do.
    EXPECT_EQ(any, std::find(flags.begin(), flags.end(), true) != flags.end());
}

// An entry is flagged when its name is not in the local copy or when a local line of that name has
// another version. With "a=1*" and "a=2*" stored locally, the server's "a=2*" is flagged in either
// order. Names and versions compare exactly, by letter case and blanks; the folder plays no part,
// and refused entries are never flagged.
INSTANTIATE_TEST_SUITE_P(
    Comparison, FlagChangedEntriesTest,
    testing::Values(
        FlagCase{"NoLocalCopy", {"a=1*", "b=1*"}, std::nullopt, {true, true}},
        FlagCase{"Identical", {"a=1*", "b=1*"}, ManifestLines{"a=1*", "b=1*"}, {false, false}},
        FlagCase{"EmptyServerManifest", {}, ManifestLines{"a=1*"}, {}},
        FlagCase{"EmptyServerManifestNoLocal", {}, std::nullopt, {}},
        FlagCase{"NewEntry", {"a=1*", "new=1*"}, ManifestLines{"a=1*"}, {false, true}},
        FlagCase{"CaseDifferentNameIsNew", {"A.exe=1*"}, ManifestLines{"a.exe=1*"}, {true}},
        FlagCase{"TrailingBlankIsAnotherVersion", {"a=1 *"}, ManifestLines{"a=1*"}, {true}},
        FlagCase{"FolderChangeAloneIsNoChange", {"a=1*x\\"}, ManifestLines{"a=1*y\\"}, {false}},
        FlagCase{"LocalTwiceOneDiffers", {"a=2*"}, ManifestLines{"a=1*", "a=2*"}, {true}},
        FlagCase{"LocalTwiceLaterDiffers", {"a=2*"}, ManifestLines{"a=2*", "a=1*"}, {true}},
        FlagCase{"LocalTwiceBothEqual", {"a=2*"}, ManifestLines{"a=2*", "a=2*"}, {false}},
        FlagCase{"ServerTwice", {"a=2*", "a=1*"}, ManifestLines{"a=1*"}, {true, false}},
        FlagCase{"RefusedNeverFlagged", {"..\\a=1*", "b=1*C:\\"}, std::nullopt, {false, false}}),
    [](const auto& info) { return info.param.name; });

TEST(MegabyteFigure, TruncatesWholeMegabytes)
{
    EXPECT_EQ(MegabyteFigure(0), "0");
    EXPECT_EQ(MegabyteFigure(1'048'575), "0");
    EXPECT_EQ(MegabyteFigure(1'048'576), "1");
    EXPECT_EQ(MegabyteFigure(3'500'000), "3");
    EXPECT_EQ(MegabyteFigure(4'294'967'295LL), "4095");
    // 5000000000 / 1048576 is 4768.37. Cut to 32 bits the count would be 705032704 and the figure
    // 672.
    EXPECT_EQ(MegabyteFigure(5'000'000'000LL), "4768");  // no wrap past 4 GiB
}

// -- content package update

class ContentsUpdateTest : public UpdaterFixture {
protected:
    // The lines end in a bare \n, while the updater writes \r\n. Later checks can thus tell an
    // untouched file from one that was written again with the same lines.
    void SetUp() override { files.AddFile("C:\\My USB\\Update_Contents.txt", "Hymns.zip=1*\nBible.zip=1*bdata\\\n"); }
    void ServeManifest(const std::string& text) { Offer(kContentsBase, "Update_Contents.txt", text); }
};

// The server has newer versions of both packages, but the command line names just Bible.zip, so
// that one alone is fetched and recorded.
TEST_F(ContentsUpdateTest, InstallsClearsTheFlagAndRecordsTheLine)
{
    ServeManifest("Bible.zip=2*bdata\\\r\nHymns.zip=5*\r\n");
    Offer(kContentsBase, "Bible.zip", "package");
    // With the unpacker present, the run goes on to start it for the package just stored in bdata.
    files.AddFile("C:\\My USB\\MoxtelUSB.exe");

    Start("Kelvrin.exe Contents Bible.zip");

    EXPECT_EQ(files.Content("C:\\My USB\\bdata\\Bible.zip"), "package");
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"open url " + kContentsBase + "Bible.zip"}));
    EXPECT_TRUE(InOrder(events, {"sleep 1000", "window show"}));
    // The flag is stored under the package's name without ".zip".
    EXPECT_EQ(database.Flags(), (std::vector<std::pair<std::string, bool>>{{"Bible", false}}));
    // The Bible line is replaced where it stood. Hymns.zip stays at 1 although the server offers
    // 5, because recording that version would hide an update that was not installed.
    EXPECT_EQ(files.Content("C:\\My USB\\Update_Contents.txt"), "Hymns.zip=1*\r\nBible.zip=2*bdata\\\r\n");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Starts(), (std::vector<std::string>{"exec \"C:\\My USB\\MoxtelUSB.exe\" Contents Bible.zip"}));
}

TEST_F(ContentsUpdateTest, OnlyTheFirstOfTwoEntriesIsInstalled)
{
    ServeManifest("Bible.zip=2*\r\nBible.zip=3*\r\n");
    Offer(kContentsBase, "Bible.zip", "package");
    Start("Kelvrin.exe Contents Bible.zip");
    EXPECT_EQ(Transfers().size(), 1u);
    // The recorded line is the one that was installed, version 2, and not the later version 3. The
    // bdata folder goes too, since the server's whole line replaces the local one.
    EXPECT_EQ(files.Content("C:\\My USB\\Update_Contents.txt"), "Hymns.zip=1*\r\nBible.zip=2*\r\n");
}

TEST_F(ContentsUpdateTest, PackageNotListedChangesNothing)
{
    ServeManifest("Hymns.zip=5*\r\n");
    Start("Kelvrin.exe Contents bible.zip");  // letter case matters
    EXPECT_TRUE(Transfers().empty());
    EXPECT_TRUE(database.statements.empty());
    EXPECT_TRUE(Matching(events, "write ").empty());
    // The pause of 1000 belongs to an installation, so it must not appear; the hand-off has its
    // own pause of 2000.
    EXPECT_TRUE(Matching(events, "sleep 1000").empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ContentsUpdateTest, MissingLocalManifestShowsItsMessageOnly)
{
    // Takes away the copy that SetUp stored. The server still has everything, so the missing local
    // manifest is the one cause of the message.
    files.Remove("C:\\My USB\\Update_Contents.txt");
    ServeManifest("Bible.zip=2*\r\n");
    Offer(kContentsBase, "Bible.zip", "package");
    Start("Kelvrin.exe Contents Bible.zip");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("message ") + kNoLocalContentsManifest}));
    EXPECT_TRUE(Transfers().empty());
}

// A package that does not arrive is not recorded: its flag and the local
// manifest stay as they were.
struct UnrecordedCase {
    const char* name;
    const char* manifest;
    int packageStatus;  // the package's answer; 0: the server has none
    std::size_t transfers;
    const char* message;
};

// The base fixture is already a testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class UnrecordedPackageTest : public ContentsUpdateTest, public testing::WithParamInterface<UnrecordedCase> {};

TEST_P(UnrecordedPackageTest, LeavesItsFlagAndTheLocalManifestAlone)
{
    const UnrecordedCase& c = GetParam();
    ServeManifest(c.manifest);
    if (c.packageStatus) {
        Offer(kContentsBase, "Bible.zip", "package");
        // Offer stores the package first and the status is changed afterwards, so a failing answer
        // still has a body behind it.
        server[kContentsBase + "Bible.zip"].status = c.packageStatus;
    }
    Start("Kelvrin.exe Contents Bible.zip");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("message ") + c.message}));
    // Zero means the run gave up before opening the package; one means that the transfer began and
    // failed.
    EXPECT_EQ(Transfers().size(), c.transfers);
    EXPECT_TRUE(database.statements.empty());
    EXPECT_TRUE(Matching(events, "write ").empty());
    EXPECT_EQ(files.Content("C:\\My USB\\Update_Contents.txt"), "Hymns.zip=1*\nBible.zip=1*bdata\\\n");
}

// The refused entry has a package that answers 200, so its folder "..\" alone must stop it. Each
// case also expects its own message, which tells a missing or refused package from a transfer that
// broke off.
INSTANTIATE_TEST_SUITE_P(
    Failures, UnrecordedPackageTest,
    testing::Values(UnrecordedCase{"MissingOnTheServer", "Bible.zip=2*\r\n", 0, 0, kContentsUpdateFailed},
                    UnrecordedCase{"FailedTransfer", "Bible.zip=2*\r\n", 500, 1, kInternetOpenUrlFailure},
                    UnrecordedCase{"RefusedEntry", "Bible.zip=2*..\\\r\n", 200, 0, kContentsUpdateFailed}),
    [](const auto& info) { return info.param.name; });

TEST(RecordPackageLine, ReplacesTheFirstLineOfTheNameOrAppends)
{
    // Bible.zip stands here twice. The new line takes the first place, and the later
    // "Bible.zip=0*" stays as it was.
    const ManifestLines local{"Hymns.zip=1*", "Bible.zip=1*", "Atlas.zip=1*", "Bible.zip=0*"};
    EXPECT_EQ(RecordPackageLine(local, "Bible.zip=2*bdata\\"),
              (ManifestLines{"Hymns.zip=1*", "Bible.zip=2*bdata\\", "Atlas.zip=1*", "Bible.zip=0*"}));
    EXPECT_EQ(RecordPackageLine(local, "New.zip=1*"),
              (ManifestLines{"Hymns.zip=1*", "Bible.zip=1*", "Atlas.zip=1*", "Bible.zip=0*", "New.zip=1*"}));
    // Without local lines the result is the new line alone.
    EXPECT_EQ(RecordPackageLine({}, "New.zip=1*"), (ManifestLines{"New.zip=1*"}));
}

}  // namespace
}  // namespace nivra
