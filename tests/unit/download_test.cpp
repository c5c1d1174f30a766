#include "updater/download.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace nivra {
namespace {

using fakes::FakeVerifier;
using fakes::InOrder;
using fakes::Matching;

constexpr char kUrl[] = "http://up.test:9000/Update/USB/Bible.zip";
constexpr char kPath[] = "C:\\prog\\Bible.zip";

class DownloadTest : public testing::Test {
public:  // the fault table arranges through these
    fakes::Events events;
    fakes::FakeFileSystem files{events};
    fakes::FakeServer server;
    fakes::FakeHttp http{events, server};
    fakes::FakeInternet internet{events, server};
    FakeVerifier verifier{files};
    fakes::FakeApplication app{events};
    fakes::FakeWindow window{events};
    DownloadServices services{files, http, internet, verifier, app, app, window};
    ByteCounters counters;

    void Serve(const std::string& url, const std::string& body) { server.Serve(url, body); }
    bool Download(const std::string& url = kUrl, const std::string& path = kPath)
    {
        return DownloadFile(services, counters, url, path);
    }
    std::vector<std::string> Progress() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind("pb", 0) == 0 || e == "pump") out.push_back(e);
        return out;
    }
    std::vector<std::string> Messages() const { return Matching(events, "message "); }
    bool NoTemporaryFiles() const
    {
        for (const auto& p : files.Paths())
            if (p.find(".kvdl") != std::string::npos) return false;
        return true;
    }
};

TEST_F(DownloadTest, EmptyFileTakesOneEmptyReadAndOneProgressCall)
{
    counters.TotalBytes = 100;
    counters.DoneBytes = 40;
    Serve(kUrl, "");
    EXPECT_TRUE(Download());
    EXPECT_EQ(Progress(), (std::vector<std::string>{"pb1 max 0", "pb2 max 100", "pb1 pos 0", "pb2 pos 40", "pump"}));
    EXPECT_TRUE(files.Has(kPath));
    EXPECT_EQ(files.Content(kPath), "");
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(DownloadTest, FullBlockThenEmptyReadGiveTwoProgressCalls)
{
    counters.TotalBytes = 8192;
    Serve(kUrl, std::string(8192, 'x'));
    EXPECT_TRUE(Download());
    EXPECT_EQ(Progress(), (std::vector<std::string>{"pb1 max 8192", "pb2 max 8192", "pb1 pos 8192", "pb2 pos 8192",
                                                    "pump", "pb1 max 8192", "pb2 max 8192", "pb1 pos 8192",
                                                    "pb2 pos 8192", "pump"}));
    EXPECT_EQ(counters.DoneBytes, 8192);
}

TEST_F(DownloadTest, OverallCountGoesOnOverTwoFilesAndTheBarsAreNotReset)
{
    counters.TotalBytes = 15000;
    Serve(kUrl, std::string(10000, 'a'));
    Serve("http://up.test:9000/Update/USB/b.txt", std::string(5000, 'b'));
    ASSERT_TRUE(Download());
    events.clear();
    ASSERT_TRUE(Download("http://up.test:9000/Update/USB/b.txt", "C:\\prog\\b.txt"));
    EXPECT_EQ(counters.DoneBytes, 15000);
    // Nothing touches the bars before the second file's first block.
    auto firstBar = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.rfind("pb", 0) == 0; });
    EXPECT_LT(std::find(events.begin(), events.end(), "open url http://up.test:9000/Update/USB/b.txt"), firstBar);
    EXPECT_EQ(window.position[1], 15000);
    EXPECT_EQ(window.position[0], 5000);
}

TEST_F(DownloadTest, ZeroOverallMaximumShowsNoOverallProgress)
{
    Serve(kUrl, "abc");
    EXPECT_TRUE(Download());
    EXPECT_EQ(window.maximum[1], 0);
    EXPECT_EQ(window.maximum[0], 3);
    EXPECT_EQ(window.position[0], 3);
}

TEST_F(DownloadTest, SizeAnswerWithoutLengthGivesTheFileBarNoProgress)
{
    server.Serve(kUrl, "abc").headLength = -1;  // HEAD answers without a length
    EXPECT_TRUE(Download());
    EXPECT_EQ(window.maximum[0], 0);
}

TEST_F(DownloadTest, CountsBeyondWhatABarHoldsAreScaled)
{
    ShowProgress(window, 3'000'000'000LL, 5'000'000'000LL, 6'000'000'000LL, 10'000'000'000LL);
    EXPECT_EQ(window.maximum[0], 2'000'000'000);
    EXPECT_EQ(window.position[0], 1'000'000'000);
    EXPECT_EQ(window.maximum[1], 10'000'000'000LL / 5);
    EXPECT_EQ(window.position[1], 1'000'000'000);
}

TEST_F(DownloadTest, StepsCloseInOrderAndTheCursorComesBack)
{
    Serve(kUrl, "abc");
    Download();
    EXPECT_EQ(events.front(), "cursor busy");
    EXPECT_TRUE(InOrder(events, {"create C:\\prog\\Bible.zip.kvdl", std::string("head ") + kUrl, "internet open"}));
    EXPECT_TRUE(InOrder(events, {"url close", "close C:\\prog\\Bible.zip.kvdl", "internet close",
                                 "replace C:\\prog\\Bible.zip.kvdl -> C:\\prog\\Bible.zip"}));
    EXPECT_EQ(events.back(), "cursor default");
}

struct FaultCase {
    const char* name;
    void (*arrange)(DownloadTest&);
    const char* message;  // nullptr: raises
};

class DownloadFaultTest : public DownloadTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFaultTest, LeavesTheTargetAsItWasAndNoTemporaryFile)
{
    files.AddFile(kPath, "old package");
    Serve(kUrl, std::string(20000, 'n'));
    GetParam().arrange(*this);

    if (GetParam().message) {
        EXPECT_FALSE(Download());
        EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("message ") + GetParam().message}));
    } else {
        EXPECT_THROW(Download(), Error);
        EXPECT_TRUE(Messages().empty());
    }
    EXPECT_EQ(files.Content(kPath), "old package");
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(events.back(), "cursor default");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFaultTest,
    testing::Values(
        FaultCase{"SizeRequestFails", [](DownloadTest& t) { t.server.Forget(kUrl); }, nullptr},
        FaultCase{"OutputCannotBeCreated", [](DownloadTest& t) { t.files.MakeReadOnlyFolder(true); }, nullptr},
        FaultCase{"WriteFails", [](DownloadTest& t) { t.files.failWrites = true; }, nullptr},
        FaultCase{"InternetOpenFails", [](DownloadTest& t) { t.internet.failOpen = true; }, kInternetOpenFailure},
        FaultCase{"UrlDoesNotOpen", [](DownloadTest& t) { t.server[kUrl].opens = false; }, kInternetOpenUrlFailure},
        FaultCase{"ErrorPage", [](DownloadTest& t) { t.server[kUrl].status = 404; }, kInternetOpenUrlFailure},
        FaultCase{"ServerError", [](DownloadTest& t) { t.server[kUrl].status = 500; }, kInternetOpenUrlFailure},
        FaultCase{"ReadFailsInTheMiddle",
                  [](DownloadTest& t) {
                      t.server[kUrl].cutAfter = kTransferBlock;
                      t.server[kUrl].readFails = true;
                  },
                  kInternetReadFailure},
        FaultCase{"EndsBeforeItsLength", [](DownloadTest& t) { t.server[kUrl].cutAfter = kTransferBlock; },
                  kInternetReadFailure},
        FaultCase{"RunsPastItsLength", [](DownloadTest& t) { t.server[kUrl].contentLength = 100; },
                  kInternetReadFailure},
        FaultCase{"RunsPastTheSizeRequest",
                  [](DownloadTest& t) {
                      t.server[kUrl].headLength = 100;
                      t.server[kUrl].contentLength = -1;
                  },
                  kInternetReadFailure},
        FaultCase{"RunsPastTheSizeRequestThoughItKeepsItsOwnLength",
                  [](DownloadTest& t) { t.server[kUrl].headLength = 100; }, kInternetReadFailure},
        FaultCase{"UnsizedAndEndless",
                  [](DownloadTest& t) {
                      t.server[kUrl].headLength = -1;
                      t.server[kUrl].contentLength = -1;
                      t.server[kUrl].endless = true;
                  },
                  kInternetReadFailure}),
    [](const auto& info) { return info.param.name; });

TEST_F(DownloadTest, ReadFailureKeepsTheBytesReceivedInTheCount)
{
    Serve(kUrl, std::string(20000, 'n'));
    server[kUrl].cutAfter = kTransferBlock;
    server[kUrl].readFails = true;
    EXPECT_FALSE(Download());
    EXPECT_EQ(counters.DoneBytes, 8192);
}

class ProgramDownloadTest : public DownloadTest {
protected:
    static constexpr char kExeUrl[] = "http://up.test:9000/Update/USB/ReKelvrin.exe";
    static constexpr char kExe[] = "C:\\prog\\ReKelvrin.exe";

    void SetUp() override
    {
        files.AddFile(kExe, "old program");
        Serve(kExeUrl, "new program");
    }
};

TEST_F(ProgramDownloadTest, SignedProgramIsPutInPlaceWithItsSignature)
{
    server.Serve(std::string(kExeUrl) + ".sig", FakeVerifier::Sign("new program"));
    EXPECT_TRUE(Download(kExeUrl, kExe));
    EXPECT_EQ(files.Content(kExe), "new program");
    EXPECT_EQ(files.Content(std::string(kExe) + ".sig"), FakeVerifier::Sign("new program"));
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(ProgramDownloadTest, ProgramWithoutAValidSignatureIsRejected)
{
    // A signature is short: an answer above the cap is none, however it ends.
    const std::string oversized = FakeVerifier::Sign("new program") + std::string(kMaxSignatureBytes, ' ');
    for (const char* signature : std::initializer_list<const char*>{"", "forged", oversized.c_str(), nullptr}) {
        if (signature)
            server.Serve(std::string(kExeUrl) + ".sig", signature);
        else
            server.Forget(std::string(kExeUrl) + ".sig");
        events.clear();
        EXPECT_FALSE(Download(kExeUrl, kExe));
        EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("message ") + kSignatureFailure}));
        EXPECT_EQ(files.Content(kExe), "old program");
        EXPECT_FALSE(files.Has(std::string(kExe) + ".sig"));
        EXPECT_TRUE(NoTemporaryFiles());
    }
}

}  // namespace
}  // namespace nivra
