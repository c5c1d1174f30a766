#pragma once

#include <cstdint>
#include <string>

namespace nivra {

class Application;
class Dialogs;
class FileSystem;
class HttpClient;
class Internet;
class SignatureVerifier;
class UpdateWindow;

inline constexpr std::size_t kTransferBlock = 8192;

// A detached signature is under 80 bytes; a larger answer is no signature.
inline constexpr std::size_t kMaxSignatureBytes = 4096;

// A transfer whose size neither the size request nor its own answer gives
// ends here as a failed one: nothing the suite ships comes near it, and a
// server that sends without end must not fill the stick.
inline constexpr std::int64_t kUnsizedDownloadLimit = std::int64_t(1) << 30;

inline constexpr char kInternetOpenFailure[] = "Failure during InternetOpen";
inline constexpr char kInternetOpenUrlFailure[] = "Failure during InternetOpenUrl ";
inline constexpr char kInternetReadFailure[] = "Failure during InternetReadFile";
inline constexpr char kSignatureFailure[] = "Failure during signature check";

// The overall progress of one run: its maximum and how far it has come.
struct ByteCounters {
    std::int64_t TotalBytes = 0;
    std::int64_t DoneBytes = 0;
};

// Everything a download goes through.
struct DownloadServices {
    FileSystem& files;
    HttpClient& http;
    Internet& internet;
    SignatureVerifier& verifier;
    Application& app;
    Dialogs& dialogs;
    UpdateWindow& window;
};

// Sets both bars: both maxima first, then both positions. Counts beyond what
// a bar holds are scaled down; a maximum below 1 shows no progress.
void ShowProgress(UpdateWindow& window, std::int64_t filePosition, std::int64_t overallPosition,
                  std::int64_t fileMaximum, std::int64_t overallMaximum);

// The temporary file a download goes to, beside its target. Its name never
// matches "*.zip", not even through a short 8.3 name.
std::string TemporaryDownloadName(const std::string& path);

// Transfers the URL into the temporary file with both bars moving, then puts
// it in place of the file at path. True when the complete, and for a program
// file authentic, file has been put in place; otherwise the target is as it
// was and no temporary file is left. A body shorter than its own length, or
// longer than the size request or its own answer announced, is an incomplete
// transfer. The failures of the transfer itself are reported here and give
// false; the size request, the output file and the replacement raise.
bool DownloadFile(DownloadServices& services, ByteCounters& counters, const std::string& url, const std::string& path);

}  // namespace nivra
