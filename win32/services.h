#pragma once

// The Windows side of the platform services, one implementation file each.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/database_engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/internet.h"
#include "platform/network.h"
#include "platform/processes.h"
#include "platform/profiles.h"
#include "platform/signature_verifier.h"
#include "signature/signature.h"

namespace nivra::win32 {

class WinFileSystem : public FileSystem {
public:
    bool IsFile(const std::string& path) override;
    bool IsDirectory(const std::string& path) override;
    bool Remove(const std::string& path) override;
    bool RenameReplacing(const std::string& from, const std::string& to) override;
    std::string ReadAll(const std::string& path) override;
    void WriteAll(const std::string& path, const std::string& bytes) override;
    std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override;
    void MakeDirectory(const std::string& path) override;
    std::vector<DirectoryEntry> Find(const std::string& pattern) override;
};

// Hands the file's bytes to `take` in order, a block at a time, so that
// memory does not grow with the file; others may read the file meanwhile but
// not write it. Raises when the file cannot be opened or read.
void ReadInBlocks(const std::string& path, const std::function<void(const char* data, std::size_t size)>& take);

// The HTTP client over WinINet (HttpOpenRequest/HttpSendRequest).
class WinInetHttpClient : public HttpClient {
public:
    std::string Get(const std::string& url, std::size_t maxBytes) override;
    std::int64_t Head(const std::string& url) override;
};

class WinProfiles : public Profiles {
public:
    std::string Read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& fallback) override;
    void Write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value) override;
    void Flush(const std::string& path) override;
};

class WinProcesses : public Processes {
public:
    std::string ProgramFolder() override;
    std::string CommandLine() override;
    std::string SystemFolder() override;
    void Exec(const std::string& program, const std::string& commandLine) override;
    void ShellOpen(const std::string& program, const std::string& parameters) override;
    void Sleep(unsigned milliseconds) override;
    void EndProgramByWindowClass(const std::string& windowClass, unsigned exitCode) override;

    // The window that owns what the shell opens.
    void SetShellOwner(void* window) { shellOwner_ = window; }

private:
    void* shellOwner_ = nullptr;
};

// WinINet for file transfers: the system's proxy settings, never the cache.
// Opening a URL and each read are bounded in time.
class WinInternet : public Internet {
public:
    std::unique_ptr<InternetSession> Open() override;
};

class WinConnectivity : public Connectivity {
public:
    bool IsConnected() override;
};

// Detached signatures checked with CNG against the release keys.
class CngSignatureVerifier : public SignatureVerifier {
public:
    // PEM public keys; one that does not parse as a P-256 key is left out.
    explicit CngSignatureVerifier(const std::vector<std::string>& publicKeysPem);

    bool Verify(const std::string& path, const std::string& derSignature) override;

private:
    std::vector<RawP256PublicKey> keys_;
};

class BorlandDatabaseEngine : public DatabaseEngine {
public:
    bool IsDatabaseEngineReady() override;
};

// The application object and its message boxes.
class WinApplication : public Application, public Dialogs {
public:
    WinApplication();
    ~WinApplication() override;

    void Initialize() override;
    void SetTitle(const std::string& title) override;
    void Run() override;
    void RequestEnd() override;
    void ProcessMessages() override;
    void SetBusyCursor(bool busy) override;

    void ShowMessage(const std::string& text) override;
    void ShowErrorReport(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;

    const std::wstring& title() const { return title_; }
    // The hourglass over all the application's windows while set.
    bool busyCursor() const { return busyCursor_; }

private:
    std::wstring title_;
    bool busyCursor_ = false;
    bool comInitialized_ = false;
    bool running_ = false;
    bool endRequested_ = false;
};

}  // namespace nivra::win32
