#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contentdb/content_database.h"
#include "manifest/manifest.h"
#include "settings/settings.h"
#include "updater/download.h"

namespace nivra {

class Connectivity;
class DatabaseConnection;
class Processes;

inline constexpr char kUpdaterTitle[] = "젠파르바이블 USB 업데이트";
inline constexpr char kOfflineMessage[] =
    "인터넷이 연결되지 않았습니다. 확인하시고 업데이트를 실행하시기 바랍니다.";
inline constexpr char kMainUpdateFailed[] = "인터내셔널 업데이트에 실패하였습니다.";
inline constexpr char kContentsUpdateFailed[] = "컨텐츠 업데이트에 실패하였습니다.";
inline constexpr char kUnpackerMissing[] = "MoxtelUSB.exe 파일이 없습니다. 본사에 문의하시기 바랍니다.";
inline constexpr char kNoServerMainManifest[] = "서버에 Update_Main.txt 파일이 없습니다.";
inline constexpr char kNoServerContentsManifest[] = "서버에 Update_Contents.txt 파일이 없습니다.";
inline constexpr char kNoLocalContentsManifest[] = "Update_Contents.txt 파일이 없습니다.";
inline constexpr char kSizeQuestionTail[] = "MB 용량의 업데이트가 있습니다. 업데이트를 하시겠습니까?";

// Window classes of the suite programs a program update ends, in order.
inline constexpr const char* kSuiteWindowClasses[] = {"TfrmZenfar", "TQestral_F", "TfrmKuvrellViewer",
                                                       "TfrmSonvara_F", "TfrmMelvaro_F"};

// The updater's program-wide state.
struct UpdaterGlobals {
    std::string ExeFolder;
    std::string ServerBaseUrl;
    std::string ManifestName;
    ManifestEntries ServerList;
    ManifestEntries LocalList;
    ByteCounters counters;
};

// Everything the updater goes through: what its downloads need, and the
// processes it pauses, ends and starts.
struct UpdaterServices : DownloadServices {
    UpdaterServices(FileSystem& files, HttpClient& http, Internet& internet, SignatureVerifier& verifier,
                    Processes& processes, Application& app, Dialogs& dialogs, UpdateWindow& window)
        : DownloadServices{files, http, internet, verifier, app, dialogs, window}, processes(processes)
    {
    }

    Processes& processes;
};

// Argument `index` of a command line split the platform's way: blanks and
// control characters separate arguments, double quotes group and are
// dropped; a missing argument is empty. Argument 0 is the program.
std::string CommandLineArgument(const std::string& commandLine, int index);

// The first folder of the list that holds a plain "*.zip" file (no folder,
// hidden, system or volume entry), or -1.
int FindPackageFolder(FileSystem& files, const std::vector<std::string>& folders);

// Flags every server entry that has no local entry of its name, or whose
// version differs from any local entry of its name; with no local copy,
// every entry. Entries that could lead outside the program folder are never
// flagged. True when anything is flagged.
bool FlagChangedEntries(ManifestEntries& server, const ManifestEntries* local);

// The megabyte figure of the size question: whole megabytes, truncated.
std::string MegabyteFigure(std::int64_t bytes);

// The local manifest lines with the package's server line in place of the
// first local line of its file name, or added at the end.
ManifestLines RecordPackageLine(const ManifestLines& local, const std::string& serverLine);

// The updater's main form; its creation runs the whole update.
class TfmUpdate {
public:
    TfmUpdate(UpdaterServices& services, Settings settings, DatabaseConnection& connection);

    void FormCreate();

private:
    // One mode's update from the server folder, with the mode's message for
    // a failure that the update does not report itself.
    void RunUpdate(const char* serverFolder, const char* manifestName, const char* failure,
                   const std::function<void()>& update);
    // The server's manifest, its entries in ServerList; without it the run
    // ends with the message.
    std::optional<ManifestLines> FetchServerList(const std::string& serverBaseUrl, const char* missing);
    void UpdateMain(const std::string& serverBaseUrl);
    // Flags the files the run fetches and asks the user about their size;
    // true when the run goes ahead.
    bool PlanMainUpdate(const std::string& serverBaseUrl);
    // Ends the suite programs and fetches every flagged file, the manifest last.
    void DownloadPlannedFiles(const std::string& serverBaseUrl);
    void UpdateContents(const std::string& serverBaseUrl, const std::string& package);
    std::int64_t GetTotalDownloadSize(const std::string& serverBaseUrl);
    void EndSuitePrograms();
    bool DownloadEntry(const std::string& serverBaseUrl, const TFileVersion& entry);
    void HandOff(const std::string& mode, const std::string& package);

    UpdaterServices& services_;
    Settings settings_;
    UpdaterGlobals globals_;
    DatabaseConnection& ADOConnection1;
    ParameterQuery ADOQuery1;
};

// The program's start-up: the connection test, then the application with its
// hidden main form. The offline box comes before the application has a title.
void RunUpdater(Connectivity& network, Processes& processes, Application& app, Dialogs& dialogs,
                const std::function<void()>& createMainForm);

}  // namespace nivra
