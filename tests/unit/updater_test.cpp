/*
 * Runs the updater from its command line to its end and checks the recorded events: the connection
 * check, the opening of the database and the hand-off to the unpacker. Start, from the fixture,
 * does one whole run over the fakes, and they write to one shared event list, so the order of
 * steps across services can be compared. The list grows from run to run, so a test with several
 * runs clears it in between. The last tests call the package search and the command line splitting
 * directly.
 */
#include "updater/updater.h"

#include <gtest/gtest.h>

#include "updater_fixture.h"

namespace nivra {
namespace {

using fakes::IndexOf;
using fakes::InOrder;
using fakes::Matching;

using UpdaterTest = UpdaterFixture;

TEST_F(UpdaterTest, AsksSixTimesAndOnlyTheSixthAnswerCounts)
{
    // Five good answers followed by a bad one still count as offline; the second half of the test
    // turns this round.
    network.answers = {true, true, true, true, true, false};
    Start("Kelvrin.exe Main");
    // The whole list is compared, so the offline run must do nothing beyond the six checks, their
    // pauses and the message.
    EXPECT_EQ(events, (fakes::Events{"connected?", "sleep 200", "connected?", "sleep 200", "connected?", "sleep 200",
                                     "connected?", "sleep 200", "connected?", "sleep 200", "connected?", "sleep 200",
                                     std::string("message ") + kOfflineMessage}));

    events.clear();
    network.answers = {false, false, false, false, false, true};
    Start("Kelvrin.exe");
    EXPECT_NE(IndexOf(events, "app init"), -1);
    EXPECT_NE(IndexOf(events, std::string("app title ") + kUpdaterTitle), -1);
}

TEST_F(UpdaterTest, OpensTheDatabaseInEveryModeThenPausesAndEnds)
{
    // The mode is matched by letter case, so "main" and "MAIN" start no update. No manifest is
    // served, and an update run would show a message about that. The waiting Bible.zip is not
    // handed off either.
    for (const char* line : {"Kelvrin.exe", "Kelvrin.exe main", "Kelvrin.exe MAIN x", "Kelvrin.exe Other"}) {
        events.clear();
        files.AddFile("C:\\My USB\\Bible.zip");
        Start(line);
        EXPECT_EQ(Matching(events, "db "), (std::vector<std::string>{"db close", "db open"})) << line;
        EXPECT_EQ(Matching(events, "sleep 2000").size(), 1u) << line;
        EXPECT_TRUE(Starts().empty() && Shell().empty() && Boxes().empty()) << line;
        EXPECT_EQ(events.back(), "app run");
    }
}

TEST_F(UpdaterTest, DatabaseThatCannotBeOpenedIsReportedAndEndsTheRun)
{
    database.failOpen = true;
    // A package and the unpacker are both in place, so nothing but the failed database can be the
    // reason that no program is started.
    files.AddFile("C:\\My USB\\Bible.zip");
    files.AddFile("C:\\My USB\\MoxtelUSB.exe");
    Start("Kelvrin.exe Main");
    EXPECT_EQ(Matching(events, "error report "), (std::vector<std::string>{"error report cannot open"}));
    EXPECT_TRUE(Matching(events, "sleep 2000").empty());
    EXPECT_TRUE(Starts().empty());
    EXPECT_NE(IndexOf(events, "app end"), -1);
}

// One hand-off. The packages are placed before the run, and starts lists the exact command lines
// expected. The two flags at the end say whether update.txt is opened in Notepad and whether the
// message about the missing unpacker appears.
struct HandOffCase {
    const char* name;
    std::string commandLine;
    std::vector<std::pair<std::string, fakes::FakeFileSystem::Entry>> packages;
    bool unpacker;
    std::vector<std::string> starts;
    bool notepad;
    bool missingBox;
};

class HandOffTest : public UpdaterTest, public testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOffTest, StartsTheUnpackerWhenAPackageWaits)
{
    // Updates with nothing to do.
    server.Serve(kMainBase + "Update_Main.txt", "");
    // Empty manifests let both updates finish without a download or a message, so the boxes and
    // starts checked below come from the hand-off.
    server.Serve(kContentsBase + "Update_Contents.txt", "");
    files.AddFile("C:\\My USB\\Update_Contents.txt", "");
    for (const auto& [path, entry] : GetParam().packages) files.AddEntry(path, entry);
    if (GetParam().unpacker) files.AddFile("C:\\My USB\\MoxtelUSB.exe");
    Start(GetParam().commandLine);

    EXPECT_EQ(Starts(), GetParam().starts);
    EXPECT_EQ(Shell(), GetParam().notepad ? std::vector<std::string>{"shell C:\\Windows\\system32\\notepad.exe C:\\My USB\\update.txt"}
                                          : std::vector<std::string>{});
    EXPECT_EQ(Boxes(), GetParam().missingBox ? std::vector<std::string>{std::string("message ") + kUnpackerMissing}
                                             : std::vector<std::string>{});
    // When both are started, Notepad comes before the unpacker.
    if (GetParam().notepad && !Starts().empty()) {
        EXPECT_TRUE(InOrder(events, {Shell()[0], Starts()[0]}));
    }
    // The program's path is passed without quotes, apart from the command line, where it is
    // quoted.
    for (const auto& program : processes.programs) EXPECT_EQ(program, "C:\\My USB\\MoxtelUSB.exe");
    // The pause comes first, before anything the hand-off does.
    EXPECT_TRUE(InOrder(events, {"sleep 2000"}));
    for (const auto& handOff : {Shell(), Starts(), Boxes()})
        for (const auto& event : handOff) EXPECT_TRUE(InOrder(events, {"sleep 2000", event}));
}

using Entry = fakes::FakeFileSystem::Entry;
constexpr Entry kPlain = Entry::Plain;
// The quotes keep the path together as one argument despite the blank in "My USB".
const std::string kMainStart = "exec \"C:\\My USB\\MoxtelUSB.exe\" Main";

// A package counts in the program folder, in bdata and in gdata, but not when the entry is hidden,
// a system file, a volume label or a folder. Main opens the notes even if the unpacker is missing;
// Contents does not open them. Without a second argument the command line ends in "Contents " with
// nothing after the blank.
INSTANTIATE_TEST_SUITE_P(
    Packages, HandOffTest,
    testing::Values(
        HandOffCase{"MainPackageInGdata", "Kelvrin.exe Main", {{"C:\\My USB\\gdata\\a.zip", kPlain}}, true,
                    {kMainStart}, true, false},
        HandOffCase{"MainNoPackage", "Kelvrin.exe Main", {}, true, {}, false, false},
        HandOffCase{"HiddenSystemVolumeLabelAndFolderAreNoPackages", "Kelvrin.exe Main",
                    {{"C:\\My USB\\h.zip", Entry::Hidden}, {"C:\\My USB\\v.zip", Entry::VolumeLabel},
                     {"C:\\My USB\\bdata\\s.zip", Entry::System}, {"C:\\My USB\\gdata\\d.zip", Entry::Folder}},
                    true, {}, false, false},
        HandOffCase{"MainUnpackerMissing", "Kelvrin.exe Main", {{"C:\\My USB\\a.zip", kPlain}}, false, {}, true, true},
        HandOffCase{"ContentsPackageInTheProgramFolder", "Kelvrin.exe Contents Bible.zip",
                    {{"C:\\My USB\\a.zip", kPlain}}, true, {"exec \"C:\\My USB\\MoxtelUSB.exe\" Contents Bible.zip"},
                    false, false},
        HandOffCase{"ContentsWithoutSecondArgument", "Kelvrin.exe Contents",
                    {{"C:\\My USB\\bdata\\a.zip", kPlain}}, true, {"exec \"C:\\My USB\\MoxtelUSB.exe\" Contents "},
                    false, false},
        HandOffCase{"ContentsQuotedNameWithBlanks", "Kelvrin.exe Contents \"My Bible.zip\"",
                    {{"C:\\My USB\\bdata\\a.zip", kPlain}}, true,
                    {"exec \"C:\\My USB\\MoxtelUSB.exe\" Contents My Bible.zip"}, false, false},
        HandOffCase{"ContentsUnpackerMissing", "Kelvrin.exe Contents x.zip", {{"C:\\My USB\\gdata\\a.zip", kPlain}},
                    false, {}, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(FindPackageFolder, TriesTheFoldersInOrderAndStopsAtTheFirst)
{
    fakes::Events events;
    fakes::FakeFileSystem files(events);
    files.AddFile("C:\\p\\gdata\\a.zip");
    files.AddFile("C:\\p\\a.zip");
    // The result is an index into the list passed in. With the same two files, this order finds
    // gdata at 1, and the next call finds the program folder at 0; -1 means no listed folder has a
    // package.
    EXPECT_EQ(FindPackageFolder(files, {"C:\\p\\bdata\\", "C:\\p\\gdata\\", "C:\\p\\"}), 1);
    EXPECT_EQ(FindPackageFolder(files, {"C:\\p\\", "C:\\p\\bdata\\", "C:\\p\\gdata\\"}), 0);
    EXPECT_EQ(FindPackageFolder(files, {"C:\\p\\bdata\\"}), -1);
}

TEST(CommandLineArgument, SplitsThePlatformWay)
{
    // Two blanks or a tab separate arguments just as one blank does. Quotes may also open inside
    // an argument: a"b c"d is one argument, "ab cd", with its inner blank kept.
    const std::string line = "\"C:\\My USB\\Kelvrin.exe\"  Contents\t\"Bible KRV.zip\" a\"b c\"d";
    EXPECT_EQ(CommandLineArgument(line, 0), "C:\\My USB\\Kelvrin.exe");
    EXPECT_EQ(CommandLineArgument(line, 1), "Contents");
    EXPECT_EQ(CommandLineArgument(line, 2), "Bible KRV.zip");
    EXPECT_EQ(CommandLineArgument(line, 3), "ab cd");
    EXPECT_EQ(CommandLineArgument(line, 4), "");
    // A trailing blank adds no argument, and an index past the end gives an empty string, so
    // callers cannot tell a missing argument from an empty one.
    EXPECT_EQ(CommandLineArgument("Kelvrin.exe ", 1), "");
}

}  // namespace
}  // namespace nivra
