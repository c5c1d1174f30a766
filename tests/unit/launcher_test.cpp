#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include "launcher_fixture.h"

namespace nivra {
namespace {

using fakes::IndexOf;
using fakes::InOrder;
using fakes::Matching;

constexpr char kProg[] = "C:\\prog\\";
constexpr char kVersionUrl[] = "http://sa.test/ZenfarUSB/Version.txt";
constexpr char kIni[] = "C:\\prog\\versioncheck.ini";

class LauncherTest : public LauncherFixture {
protected:
    std::vector<std::string> IniWrites() const { return Matching(events, "ini C:"); }
};

TEST_F(LauncherTest, WithoutTheEngineOnlyTheRestartToolStarts)
{
    engine.ready = false;
    files.AddFile("C:\\prog\\Vemrod.exe");
    files.AddFile("C:\\prog\\ReKelvrin.exe");
    Start();
    EXPECT_EQ(events, (fakes::Events{"exec Restart.exe"}));
    // Started from the program folder, never from the current folder.
    EXPECT_EQ(processes.programs, std::vector<std::string>{"C:\\prog\\Restart.exe"});
}

TEST_F(LauncherTest, StandaloneRunDeletesInOrderRecordsAndStartsOnce)
{
    for (const char* name : {"Nurqel.exe", "Vemrod.exe", "Olquen.exe", "ReMoxtelUSB.exe", "Update.txt",
                             "ReZenfarBibleUSB.exe", "ReZenfarBibleUSB.exe.sig", "Update_USB.txt", "Version.txt",
                             "versioncheck.ini"})
        files.AddFile(std::string(kProg) + name, "a=1*");
    // Obsolete files in the current folder are not the launcher's concern.
    files.AddFile("Tolvique.exe");
    server.Serve(kVersionUrl, "a=2*\r\n");

    Start();

    EXPECT_EQ(Matching(events, "delete "),
              (std::vector<std::string>{"delete C:\\prog\\Vemrod.exe", "delete C:\\prog\\Olquen.exe",
                                        "delete C:\\prog\\Nurqel.exe", "delete C:\\prog\\ReZenfarBibleUSB.exe",
                                        "delete C:\\prog\\ReZenfarBibleUSB.exe.sig",
                                        "delete C:\\prog\\ReMoxtelUSB.exe", "delete C:\\prog\\Update.txt",
                                        "delete C:\\prog\\Update_USB.txt"}));
    EXPECT_TRUE(files.Has("C:\\prog\\Version.txt"));
    EXPECT_TRUE(files.Has("C:\\cwd\\Tolvique.exe"));
    EXPECT_EQ(IniWrites(), (std::vector<std::string>{"ini C:\\prog\\versioncheck.ini [Version] new=1"}));
    EXPECT_EQ(Starts(), (std::vector<std::string>{"exec ZenfarBibleUSB.exe 7316"}));
    EXPECT_EQ(processes.programs, std::vector<std::string>{"C:\\prog\\ZenfarBibleUSB.exe"});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(app.title, kLauncherTitle);
    EXPECT_TRUE(Matching(events, "db ").empty());

    // The INI object is released, and so flushed, before the hand-off, which
    // asks for the end before the message loop runs.
    EXPECT_TRUE(InOrder(events, {std::string("ini flush ") + kIni, Starts()[0]}));
    EXPECT_EQ(IndexOf(events, "app end"), IndexOf(events, Starts()[0]) + 1);
    EXPECT_EQ(events.back(), "app run");
    EXPECT_EQ(globals.ServerBaseUrl, "http://sa.test/ZenfarUSB/");
    EXPECT_EQ(globals.ManifestName, "Version.txt");
}

TEST_F(LauncherTest, NoLocalCopyMeansNew)
{
    server.Serve(kVersionUrl, "");
    Start();
    EXPECT_EQ(IniWrites(), (std::vector<std::string>{"ini C:\\prog\\versioncheck.ini [Version] new=1"}));
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(LauncherTest, FailedFetchEndsTheCheckQuietly)
{
    files.AddFile("C:\\prog\\Version.txt", "a=1*");
    Start();  // nothing served: the request fails
    EXPECT_EQ(Matching(events, "get "), (std::vector<std::string>{std::string("get ") + kVersionUrl}));
    EXPECT_TRUE(IniWrites().empty());
    EXPECT_TRUE(Matching(events, "read ").empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_TRUE(globals.LocalList.empty());
}

struct CheckErrorCase {
    const char* name;
    bool unreadableLocalCopy;
    bool failingIniWrite;
};

class LauncherCheckErrorTest : public LauncherTest, public testing::WithParamInterface<CheckErrorCase> {};

TEST_P(LauncherCheckErrorTest, ShowsOneBoxThenStartsTheMainProgram)
{
    files.AddFile("C:\\prog\\Version.txt", "a=1*");
    if (GetParam().unreadableLocalCopy) files.MakeUnreadable("C:\\prog\\Version.txt");
    profiles.failWrites = GetParam().failingIniWrite;
    server.Serve(kVersionUrl, "a=1*");

    Start();

    ASSERT_EQ(Boxes(), (std::vector<std::string>{"message Server Connetion Error"}));
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_LT(IndexOf(events, Boxes()[0]), IndexOf(events, Starts()[0]));
    EXPECT_NE(IndexOf(events, std::string("ini flush ") + kIni), -1);
}

INSTANTIATE_TEST_SUITE_P(Errors, LauncherCheckErrorTest,
                         testing::Values(CheckErrorCase{"UnreadableLocalCopy", true, false},
                                         CheckErrorCase{"ReadOnlyIni", false, true}),
                         [](const auto& info) { return info.param.name; });

// Only a file of the client program's name in the current folder means client mode.
struct StandaloneCase {
    const char* name;
    const char* path;
    bool folder;
};

class StandaloneModeTest : public LauncherTest, public testing::WithParamInterface<StandaloneCase> {};

TEST_P(StandaloneModeTest, ClientProgramNotInTheCurrentFolderAsAFileMeansStandalone)
{
    if (GetParam().folder)
        files.AddDirectory(GetParam().path);
    else
        files.AddFile(GetParam().path);
    server.Serve(kVersionUrl, "");
    Start();
    EXPECT_EQ(Starts(), (std::vector<std::string>{"exec ZenfarBibleUSB.exe 7316"}));
}

INSTANTIATE_TEST_SUITE_P(Mode, StandaloneModeTest,
                         testing::Values(StandaloneCase{"InTheProgramFolderOnly", "C:\\prog\\TarvoskUSB.exe", false},
                                         StandaloneCase{"FolderOfItsName", "C:\\cwd\\TarvoskUSB.exe", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LauncherTest, ClientProgramInTheCurrentFolderMeansClientMode)
{
    files.AddFile("TarvoskUSB.exe");
    files.AddFile("C:\\prog\\Olquen.exe");
    files.AddFile("C:\\cwd\\Olquen.exe");
    files.AddFile("C:\\prog\\ReKelvrin.exe");
    network.answers = {false, false};
    Start();
    EXPECT_EQ(Matching(events, "delete ").front(), "delete C:\\prog\\Olquen.exe");
    EXPECT_TRUE(files.Has("C:\\cwd\\Olquen.exe"));
    EXPECT_TRUE(Matching(events, "get ").empty());
    EXPECT_EQ(Starts(), (std::vector<std::string>{"exec ZenfarBibleUSB.exe USB7316"}));
}

struct CountCase {
    const char* name;
    ManifestLines server;
    ManifestLines local;
    int changed;
};

class CountChangedEntriesTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountChangedEntriesTest, CountsPairsOfOneNameWithOtherVersions)
{
    EXPECT_EQ(CountChangedEntries(ParseManifest(GetParam().server), ParseManifest(GetParam().local)),
              GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Comparison, CountChangedEntriesTest,
    testing::Values(
        CountCase{"Identical", {"a=1*", "b=2*"}, {"a=1*", "b=2*"}, 0},
        CountCase{"OneChanged", {"a=1*", "b=3*"}, {"a=1*", "b=2*"}, 1},
        CountCase{"ServerOnlyEntryDoesNotCount", {"a=1*", "new=1*"}, {"a=1*"}, 0},
        CountCase{"LocalOnlyEntryDoesNotCount", {"a=1*"}, {"a=1*", "old=1*"}, 0},
        CountCase{"EmptyLocalCopy", {"a=1*"}, {}, 0},
        CountCase{"EmptyServerCopy", {}, {"a=1*"}, 0},
        CountCase{"CaseDifferentNamesAreOtherFiles", {"A.exe=2*"}, {"a.exe=1*"}, 0},
        CountCase{"TrailingBlankIsAnotherVersion", {"a=1 *"}, {"a=1*"}, 1},
        CountCase{"FolderDoesNotCount", {"a=1*x\\"}, {"a=1*y\\"}, 0},
        CountCase{"EveryMatchingLocalEntryCounts", {"a=2*"}, {"a=2*", "a=1*", "a=0*"}, 2},
        CountCase{"RepeatedOnBothSidesCountsEveryPair", {"a=2*", "b=1*", "a=3*"}, {"a=2*", "a=1*", "b=2*"}, 4},
        CountCase{"LongerLocalCopyFullyCompared", {"a=1*"}, {"b=1*", "c=1*", "a=9*"}, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nivra
