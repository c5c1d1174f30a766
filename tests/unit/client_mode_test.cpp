#include <gtest/gtest.h>

#include "launcher_fixture.h"

namespace nivra {
namespace {

using fakes::FakeVerifier;
using fakes::IndexOf;
using fakes::InOrder;
using fakes::Matching;

constexpr char kContentsUrl[] = "http://up.test:9000/Update/Contents/Update_Contents.txt";
constexpr char kLocalContents[] = "C:\\prog\\Update_Contents.txt";

// The client program in the current folder puts the launcher in client mode.
class ClientModeTest : public LauncherFixture {
protected:
    void SetUp() override { files.AddFile("TarvoskUSB.exe"); }

    void Stage(const std::string& name, const std::string& bytes, bool signedWell = true)
    {
        files.AddFile("C:\\prog\\" + name, bytes);
        files.AddFile("C:\\prog\\" + name + ".sig", signedWell ? FakeVerifier::Sign(bytes) : "forged");
    }

    std::vector<std::string> Changes() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind("delete ", 0) == 0 || e.rfind("replace ", 0) == 0)
                out.push_back(e);
        return out;
    }
};

TEST_F(ClientModeTest, StagedCopiesGoIntoServiceInRowOrderBeforeTheConnectionTest)
{
    for (const char* name : {"ZenfarBibleUSB.exe", "TarvoskUSB.exe", "KuvrellViewer.exe", "Kelvrin.exe",
                             "MoxtelUSB.exe", "Oskrel.exe", "KuvrellViewerNew.exe", "Version.txt",
                             "versioncheck.ini"})
        files.AddFile(std::string("C:\\prog\\") + name, "old");
    for (const char* name : {"ReZenfarBibleUSB.exe", "ReTarvoskUSB.exe", "ReKuvrellViewer.exe", "ReKelvrin.exe",
                             "ReMoxtelUSB.exe"})
        Stage(name, std::string("new ") + name);
    network.answers = {false, false};

    Start();

    EXPECT_EQ(Changes(), (std::vector<std::string>{
        "replace C:\\prog\\ReZenfarBibleUSB.exe -> C:\\prog\\ZenfarBibleUSB.exe",
        "replace C:\\prog\\ReZenfarBibleUSB.exe.sig -> C:\\prog\\ZenfarBibleUSB.exe.sig",
        "replace C:\\prog\\ReTarvoskUSB.exe -> C:\\prog\\TarvoskUSB.exe",
        "replace C:\\prog\\ReTarvoskUSB.exe.sig -> C:\\prog\\TarvoskUSB.exe.sig",
        "replace C:\\prog\\ReKuvrellViewer.exe -> C:\\prog\\KuvrellViewer.exe",
        "replace C:\\prog\\ReKuvrellViewer.exe.sig -> C:\\prog\\KuvrellViewer.exe.sig",
        "delete C:\\prog\\KuvrellViewerNew.exe",
        "delete C:\\prog\\Oskrel.exe",
        "replace C:\\prog\\ReKelvrin.exe -> C:\\prog\\Kelvrin.exe",
        "replace C:\\prog\\ReKelvrin.exe.sig -> C:\\prog\\Kelvrin.exe.sig",
        "replace C:\\prog\\ReMoxtelUSB.exe -> C:\\prog\\MoxtelUSB.exe",
        "replace C:\\prog\\ReMoxtelUSB.exe.sig -> C:\\prog\\MoxtelUSB.exe.sig",
        "delete C:\\prog\\Version.txt",
        "delete C:\\prog\\versioncheck.ini",
    }));
    EXPECT_EQ(files.Content("C:\\prog\\ZenfarBibleUSB.exe"), "new ReZenfarBibleUSB.exe");
    EXPECT_FALSE(files.Has("C:\\prog\\versioncheck.ini"));
    // Every row tests its file right before it acts.
    const auto replace = IndexOf(events, "replace C:\\prog\\ReMoxtelUSB.exe -> C:\\prog\\MoxtelUSB.exe");
    ASSERT_GT(replace, 0);
    EXPECT_EQ(events[replace - 1], "exists C:\\prog\\ReMoxtelUSB.exe");
    EXPECT_TRUE(InOrder(events, {"delete C:\\prog\\versioncheck.ini", "connected?"}));
    EXPECT_EQ(Starts(), (std::vector<std::string>{"exec ZenfarBibleUSB.exe USB7316"}));
    EXPECT_TRUE(Matching(events, "db ").empty());
}

TEST_F(ClientModeTest, StagedCopyThatIsNotAuthenticIsDeletedAndTheCurrentFileKept)
{
    files.AddFile("C:\\prog\\ZenfarBibleUSB.exe", "current");
    files.AddFile("C:\\prog\\Oskrel.exe", "obsolete");
    Stage("ReZenfarBibleUSB.exe", "tampered", false);
    files.AddFile("C:\\prog\\ReKelvrin.exe", "unsigned");
    network.answers = {false, false};

    Start();

    EXPECT_EQ(files.Content("C:\\prog\\ZenfarBibleUSB.exe"), "current");
    EXPECT_FALSE(files.Has("C:\\prog\\ReZenfarBibleUSB.exe"));
    EXPECT_FALSE(files.Has("C:\\prog\\ReZenfarBibleUSB.exe.sig"));
    EXPECT_FALSE(files.Has("C:\\prog\\ReKelvrin.exe"));
    EXPECT_TRUE(files.Has("C:\\prog\\Oskrel.exe"));
    EXPECT_TRUE(Matching(events, "replace ").empty());
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(ClientModeTest, StagedCopyOfARunningProgramWaitsForTheNextStart)
{
    files.AddFile("C:\\prog\\ZenfarBibleUSB.exe", "running");
    files.MakeUndeletable("C:\\prog\\ZenfarBibleUSB.exe");
    Stage("ReZenfarBibleUSB.exe", "new");
    network.answers = {false, false};

    Start();

    EXPECT_EQ(files.Content("C:\\prog\\ZenfarBibleUSB.exe"), "running");
    EXPECT_EQ(files.Content("C:\\prog\\ReZenfarBibleUSB.exe"), "new");
    EXPECT_TRUE(files.Has("C:\\prog\\ReZenfarBibleUSB.exe.sig"));
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(ClientModeTest, StagedCopyWithoutACurrentFileIsMovedIn)
{
    Stage("ReMoxtelUSB.exe", "unpacker");
    network.answers = {false, false};
    Start();
    EXPECT_EQ(files.Content("C:\\prog\\MoxtelUSB.exe"), "unpacker");
    EXPECT_TRUE(files.Has("C:\\prog\\MoxtelUSB.exe.sig"));
}

TEST_F(ClientModeTest, OldUpdaterStaysWithoutAStagedOne)
{
    files.AddFile("C:\\prog\\Oskrel.exe");
    network.answers = {false, false};
    Start();
    EXPECT_TRUE(files.Has("C:\\prog\\Oskrel.exe"));
}

struct ConnectionCase {
    const char* name;
    bool first, second, connected;
};

class ClientModeConnectionTest : public ClientModeTest, public testing::WithParamInterface<ConnectionCase> {};

TEST_P(ClientModeConnectionTest, OnlyTheSecondAnswerCounts)
{
    network.answers = {GetParam().first, GetParam().second};
    server.Serve(kContentsUrl, "");
    Start();
    EXPECT_EQ(Matching(events, "connected?").size(), 2u);
    EXPECT_EQ(!Matching(events, "db open").empty(), GetParam().connected);
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_EQ(events.back(), "app run");
}

INSTANTIATE_TEST_SUITE_P(Answers, ClientModeConnectionTest,
                         testing::Values(ConnectionCase{"TrueThenFalse", true, false, false},
                                         ConnectionCase{"FalseThenTrue", false, true, true},
                                         ConnectionCase{"BothTrue", true, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ClientModeTest, OpensTheDatabaseWithTheContentConnectionString)
{
    server.Serve(kContentsUrl, "");
    Start();
    EXPECT_EQ(Matching(events, "db "), (std::vector<std::string>{"db close", "db open"}));
    EXPECT_EQ(database.connectionString,
              "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=C:\\prog\\KuvrellViewer.mdb;"
              "Persist Security Info=True;Jet OLEDB:Database Password=4718");
}

TEST_F(ClientModeTest, DatabaseThatCannotBeOpenedEndsQuietly)
{
    database.failOpen = true;
    server.Serve(kContentsUrl, "a.zip=1*");
    Start();
    EXPECT_EQ(Matching(events, "db "), (std::vector<std::string>{"db close", "db open", "db close"}));
    EXPECT_TRUE(Matching(events, "get ").empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Starts(), (std::vector<std::string>{"exec ZenfarBibleUSB.exe USB7316"}));
}

TEST_F(ClientModeTest, FailedFetchEndsTheCheckQuietly)
{
    files.AddFile(kLocalContents, "a.zip=1*");
    Start();
    EXPECT_TRUE(database.statements.empty());
    EXPECT_TRUE(Matching(events, "read ").empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Starts().size(), 1u);
}

struct CheckErrorCase {
    const char* name;
    bool unreadableLocalCopy;
    int failAtStatement;
    std::size_t statementsRun;
};

class ClientModeCheckErrorTest : public ClientModeTest, public testing::WithParamInterface<CheckErrorCase> {};

TEST_P(ClientModeCheckErrorTest, ShowsOneBoxThenStartsTheMainProgram)
{
    server.Serve(kContentsUrl, "a.zip=2*\r\nb.zip=1*\r\nc.zip=1*\r\n");
    files.AddFile(kLocalContents, "a.zip=1*\r\nb.zip=1*\r\nc.zip=1*\r\n");
    if (GetParam().unreadableLocalCopy) files.MakeUnreadable(kLocalContents);
    database.failAtStatement = GetParam().failAtStatement;

    Start();

    ASSERT_EQ(Boxes(), (std::vector<std::string>{"message Server Connetion Error"}));
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_LT(IndexOf(events, Boxes()[0]), IndexOf(events, Starts()[0]));
    EXPECT_EQ(database.statements.size(), GetParam().statementsRun);
}

INSTANTIATE_TEST_SUITE_P(Errors, ClientModeCheckErrorTest,
                         testing::Values(CheckErrorCase{"UnreadableLocalCopy", true, -1, 0},
                                         CheckErrorCase{"FirstStatementFails", false, 0, 0},
                                         CheckErrorCase{"LaterStatementFails", false, 1, 1}),
                         [](const auto& info) { return info.param.name; });

using Flags = std::vector<std::pair<std::string, bool>>;

struct ContentsCase {
    const char* name;
    std::string server;
    std::optional<std::string> local;
    Flags flags;
};

class ContentsCheckTest : public ClientModeTest, public testing::WithParamInterface<ContentsCase> {};

TEST_P(ContentsCheckTest, RunsOneStatementPerPairOfEqualNames)
{
    server.Serve(kContentsUrl, GetParam().server);
    if (GetParam().local) files.AddFile(kLocalContents, *GetParam().local);
    Start();
    EXPECT_EQ(database.Flags(), GetParam().flags);
    EXPECT_TRUE(Boxes().empty());
    for (const auto& st : database.statements)
        EXPECT_EQ(st.text, "update tblConfig\r\nset fVersion = ?\r\nwhere fAppName = ?\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ContentsCheckTest,
    testing::Values(
        ContentsCase{"NoLocalCopyFlagsEveryServerEntry", "a.zip=1*\r\nb.zip=1*\r\na.zip=2*\r\n", std::nullopt,
                     {{"a", true}, {"b", true}, {"a", true}}},
        ContentsCase{"EmptyLocalCopyRunsNothing", "a.zip=1*\r\n", "", {}},
        ContentsCase{"EmptyServerCopyRunsNothing", "", std::nullopt, {}},
        ContentsCase{"EqualAndChangedVersions", "a.zip=1*\r\nb.zip=2*bdata\\\r\n", "b.zip=1*\r\na.zip=1*\r\n",
                     {{"a", false}, {"b", true}}},
        ContentsCase{"OnlyOnOneSideRunsNothing", "new.zip=1*\r\n", "old.zip=1*\r\n", {}},
        ContentsCase{"CaseDifferentNamesDoNotPair", "A.zip=1*\r\n", "a.zip=1*\r\n", {}},
        ContentsCase{"BlankMakesAnotherVersion", "a.zip=1 *\r\n", "a.zip=1*\r\n", {{"a", true}}},
        ContentsCase{"TwiceOnTheServerInServerOrder", "a.zip=2*\r\na.zip=1*\r\n", "a.zip=1*\r\n",
                     {{"a", true}, {"a", false}}},
        ContentsCase{"TwiceLocallyInLocalOrder", "a.zip=1*\r\n", "a.zip=1*\r\na.zip=0*\r\n",
                     {{"a", false}, {"a", true}}},
        ContentsCase{"RepeatedNamesOnBothSidesInServerThenLocalOrder", "a.zip=1*\r\nb.zip=1*\r\na.zip=2*\r\n",
                     "b.zip=1*\r\na.zip=1*\r\na.zip=2*\r\n",
                     {{"a", false}, {"a", true}, {"b", false}, {"a", true}, {"a", false}}},
        ContentsCase{"ZipAndNoZipShareAKey", "a.zip=1*\r\na=2*\r\n", "a.zip=1*\r\na=1*\r\n",
                     {{"a", false}, {"a", true}}},
        ContentsCase{"EmptyLinesPair", "\r\n", "\r\n", {{"", false}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nivra
