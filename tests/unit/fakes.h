#pragma once

// Small in-memory stand-ins for the platform services. They write what is
// done to them into one shared event list, so a test can check the order of
// deletions, requests, boxes and program starts across services.

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/database.h"
#include "platform/database_engine.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/internet.h"
#include "platform/network.h"
#include "platform/processes.h"
#include "platform/profiles.h"
#include "platform/signature_verifier.h"
#include "platform/window.h"

namespace nivra::fakes {

using Events = std::vector<std::string>;

inline std::vector<std::string> Matching(const Events& events, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

inline std::ptrdiff_t IndexOf(const Events& events, const std::string& event)
{
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : it - events.begin();
}

// Passes when every one of the events happened, each after the one before:
// an event that is missing fails, rather than counting as the earliest.
inline testing::AssertionResult InOrder(const Events& events, const std::vector<std::string>& expected)
{
    auto at = events.begin();
    for (const auto& event : expected) {
        at = std::find(at, events.end(), event);
        if (at == events.end()) return testing::AssertionFailure() << "no \"" << event << "\" in its place";
        ++at;
    }
    return testing::AssertionSuccess();
}

// Paths compare without regard to case, as on Windows; a path without a
// folder lies in the current folder.
class FakeFileSystem : public FileSystem {
public:
    FakeFileSystem(Events& events, std::string currentFolder = "C:\\cwd\\")
        : events_(events), current_(std::move(currentFolder))
    {
    }

    void AddFile(const std::string& path, std::string bytes = {}) { files_[Key(path)] = {path, std::move(bytes)}; }
    // An empty file, or a folder, as a folder search shows it.
    enum class Entry { Plain, Hidden, System, VolumeLabel, Folder };
    void AddEntry(const std::string& path, Entry entry)
    {
        if (entry == Entry::Folder)
            AddDirectory(path);
        else
            files_[Key(path)] = {path, {}, entry};
    }
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> out;
        for (const auto& [key, file] : files_) out.push_back(file.path);
        return out;
    }
    void AddDirectory(const std::string& path) { dirs_.insert(Key(path)); }
    void MakeUnreadable(const std::string& path) { unreadable_.insert(Key(path)); }
    void MakeUndeletable(const std::string& path) { undeletable_.insert(Key(path)); }
    void MakeReadOnlyFolder(bool on) { readOnly_ = on; }
    void MakeDirectoryFailFor(const std::string& path) { failingDirs_.insert(Key(path)); }
    bool Has(const std::string& path) const { return files_.count(Key(path)) != 0; }
    std::string Content(const std::string& path) const { return files_.at(Key(path)).bytes; }

    bool IsFile(const std::string& path) override
    {
        events_.push_back("exists " + Full(path));
        return files_.count(Key(path)) != 0;
    }
    bool IsDirectory(const std::string& path) override { return dirs_.count(Key(path)) != 0; }

    bool Remove(const std::string& path) override
    {
        events_.push_back("delete " + Full(path));
        if (undeletable_.count(Key(path)) || readOnly_) return false;
        return files_.erase(Key(path)) != 0;
    }

    bool RenameReplacing(const std::string& from, const std::string& to) override
    {
        events_.push_back("replace " + Full(from) + " -> " + Full(to));
        if (readOnly_ || !files_.count(Key(from)) || undeletable_.count(Key(to)) || dirs_.count(Key(to)))
            return false;
        Move(from, to);
        return true;
    }

    std::string ReadAll(const std::string& path) override
    {
        events_.push_back("read " + Full(path));
        auto it = files_.find(Key(path));
        if (it == files_.end() || unreadable_.count(Key(path))) throw Error("cannot open " + path);
        return it->second.bytes;
    }

    void WriteAll(const std::string& path, const std::string& bytes) override
    {
        events_.push_back("write " + Full(path));
        if (readOnly_) throw Error("read-only: " + path);
        AddFile(path, bytes);
    }

    std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override
    {
        events_.push_back("create " + Full(path));
        if (readOnly_) throw Error("read-only: " + path);
        AddFile(path);
        return std::make_unique<Output>(*this, path);
    }

    std::vector<DirectoryEntry> Find(const std::string& pattern) override
    {
        // Only "folder\*.ext" patterns, as the updater uses them.
        const std::string key = Key(pattern);
        const std::string folder = key.substr(0, key.rfind('\\') + 1);
        const std::string ext = key.substr(key.rfind('*') + 1);
        std::vector<DirectoryEntry> out;
        auto matches = [&](const std::string& k) {
            return k.size() > folder.size() + ext.size() && k.compare(0, folder.size(), folder) == 0 &&
                   k.find('\\', folder.size()) == std::string::npos && k.compare(k.size() - ext.size(), ext.size(), ext) == 0;
        };
        for (const auto& d : dirs_)
            if (matches(d)) out.push_back({d.substr(folder.size()), true});
        for (const auto& [k, file] : files_)
            if (matches(k))
                out.push_back({k.substr(folder.size()), false, file.entry == Entry::Hidden,
                               file.entry == Entry::System, file.entry == Entry::VolumeLabel});
        return out;
    }

    void MakeDirectory(const std::string& path) override
    {
        events_.push_back("mkdir " + Full(path));
        if (readOnly_ || failingDirs_.count(Key(path))) throw Error("cannot create folder " + path);
        AddDirectory(path);
    }

private:
    struct File {
        std::string path;
        std::string bytes;
        Entry entry = Entry::Plain;
    };

    class Output : public OutputFile {
    public:
        Output(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
        void Write(const char* data, std::size_t size) override
        {
            if (fs_.failWrites) throw Error("disk full");
            fs_.files_[fs_.Key(path_)].bytes.append(data, size);
        }
        void Close() override { fs_.events_.push_back("close " + fs_.Full(path_)); }

    private:
        FakeFileSystem& fs_;
        std::string path_;
    };

    std::string Full(const std::string& path) const
    {
        return path.find('\\') == std::string::npos ? current_ + path : path;
    }
    std::string Key(const std::string& path) const
    {
        std::string key = Full(path);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return key;
    }
    void Move(const std::string& from, const std::string& to)
    {
        File file = files_.at(Key(from));
        files_.erase(Key(from));
        file.path = to;
        files_[Key(to)] = file;
    }

    Events& events_;
    std::string current_;
    std::map<std::string, File> files_;
    std::set<std::string> dirs_, unreadable_, undeletable_, failingDirs_;
    bool readOnly_ = false;

public:
    bool failWrites = false;
};

// The update server's files. A URL is served once, and every road a request
// takes reads that one row: GET and HEAD through FakeHttp, the transfer
// through FakeInternet. A URL that is not served fails them all, as a 404
// would.
class FakeServer {
public:
    static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

    struct File {
        std::string body;
        // What the size request answers: the body's length unless a test
        // says otherwise; -1 is an answer without a usable length.
        std::int64_t headLength = -1;
        // The rest is the transfer's answer: its status and the length it
        // announces (the body's unless told otherwise; -1 for none) ...
        int status = 200;
        std::int64_t contentLength = -1;
        // ... and its faults: no handle at all, data that stop short after
        // so many bytes, then a read that fails, or full blocks without end.
        bool opens = true;
        std::size_t cutAfter = kWhole;
        bool readFails = false;
        bool endless = false;
    };

    // The row is returned so that a test can set a fault on it.
    File& Serve(const std::string& url, std::string body)
    {
        File& file = files_[url] = File{};
        file.headLength = file.contentLength = static_cast<std::int64_t>(body.size());
        file.body = std::move(body);
        return file;
    }
    File& operator[](const std::string& url) { return files_.at(url); }
    void Forget(const std::string& url) { files_.erase(url); }
    const File* Find(const std::string& url) const
    {
        auto it = files_.find(url);
        return it == files_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, File> files_;
};

class FakeHttp : public HttpClient {
public:
    FakeHttp(Events& events, const FakeServer& server) : events_(events), server_(server) {}

    std::string Get(const std::string& url, std::size_t maxBytes) override
    {
        events_.push_back("get " + url);
        const FakeServer::File& file = Find(url);
        if (file.body.size() > maxBytes) throw HttpError("answer too large: " + url);
        return file.body;
    }

    std::int64_t Head(const std::string& url) override
    {
        events_.push_back("head " + url);
        return Find(url).headLength;
    }

private:
    const FakeServer::File& Find(const std::string& url)
    {
        const FakeServer::File* file = server_.Find(url);
        if (!file) throw HttpError("HTTP 404 for " + url);
        return *file;
    }

    Events& events_;
    const FakeServer& server_;
};

class FakeProfiles : public Profiles {
public:
    explicit FakeProfiles(Events& events) : events_(events) {}

    bool failWrites = false;
    std::map<std::string, std::string> values;  // "path|section|key"

    std::string Read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& fallback) override
    {
        auto it = values.find(path + "|" + section + "|" + key);
        return it == values.end() ? fallback : it->second;
    }
    void Write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value) override
    {
        events_.push_back("ini " + path + " [" + section + "] " + key + "=" + value);
        if (failWrites) throw Error("cannot write " + path);
        values[path + "|" + section + "|" + key] = value;
    }
    void Flush(const std::string& path) override { events_.push_back("ini flush " + path); }

private:
    Events& events_;
};

class FakeProcesses : public Processes {
public:
    FakeProcesses(Events& events, std::string programFolder = "C:\\prog\\")
        : events_(events), folder_(std::move(programFolder))
    {
    }
    std::string commandLine = "Kelvrin.exe";
    std::vector<std::string> programs;      // the program file of every start, in order
    std::vector<std::string> commandLines;  // the command line of every start, in order

    std::string ProgramFolder() override { return folder_; }
    std::string CommandLine() override { return commandLine; }
    std::string SystemFolder() override { return "C:\\Windows\\system32\\"; }
    void Exec(const std::string& program, const std::string& commandLine) override
    {
        programs.push_back(program);
        commandLines.push_back(commandLine);
        events_.push_back("exec " + commandLine);
    }
    void ShellOpen(const std::string& program, const std::string& parameters) override
    {
        events_.push_back("shell " + program + " " + parameters);
    }
    void Sleep(unsigned milliseconds) override { events_.push_back("sleep " + std::to_string(milliseconds)); }
    void EndProgramByWindowClass(const std::string& windowClass, unsigned exitCode) override
    {
        events_.push_back("end " + windowClass + " " + std::to_string(exitCode));
    }

private:
    Events& events_;
    std::string folder_;
};

class FakeApplication : public Application, public Dialogs {
public:
    explicit FakeApplication(Events& events) : events_(events) {}

    std::string title;

    void Initialize() override { events_.push_back("app init"); }
    void SetTitle(const std::string& t) override
    {
        title = t;
        events_.push_back("app title " + t);
    }
    void Run() override { events_.push_back("app run"); }
    void RequestEnd() override { events_.push_back("app end"); }
    void ProcessMessages() override { events_.push_back("pump"); }
    void SetBusyCursor(bool busy) override { events_.push_back(busy ? "cursor busy" : "cursor default"); }
    void ShowMessage(const std::string& text) override { events_.push_back("message " + text); }
    void ShowErrorReport(const std::string& text) override { events_.push_back("error report " + text); }
    bool answerYes = true;
    bool AskYesNo(const std::string& text) override
    {
        events_.push_back("ask " + text);
        return answerYes;
    }

private:
    Events& events_;
};

class FakeConnectivity : public Connectivity {
public:
    explicit FakeConnectivity(Events& events) : events_(events) {}
    std::deque<bool> answers;  // one per question; empty answers "connected"
    bool IsConnected() override
    {
        events_.push_back("connected?");
        if (answers.empty()) return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }

private:
    Events& events_;
};

class FakeDatabase : public DatabaseConnection {
public:
    explicit FakeDatabase(Events& events) : events_(events) {}

    bool failOpen = false;
    int failAtStatement = -1;  // the statement (counted from 0) that the database refuses
    std::string connectionString;
    struct Statement {
        std::string text;
        std::vector<DatabaseValue> values;
    };
    std::vector<Statement> statements;

    void SetConnectionString(const std::string& text) override
    {
        if (connected_) throw Error("open");
        connectionString = text;
    }
    void SetConnected(bool connected) override
    {
        events_.push_back(connected ? "db open" : "db close");
        if (connected && failOpen) throw Error("cannot open");
        connected_ = connected;
    }
    bool IsOpen() const { return connected_; }
    void Execute(const std::string& text, const std::vector<DatabaseValue>& values) override
    {
        events_.push_back("db exec");
        if (!connected_) throw Error("closed");
        if (static_cast<int>(statements.size()) == failAtStatement) throw Error("no such table: tblConfig");
        statements.push_back({text, values});
    }

    // The (key, flag) pairs of the version statements, in order.
    std::vector<std::pair<std::string, bool>> Flags() const
    {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& st : statements) out.emplace_back(std::get<std::string>(st.values.at(1)), std::get<bool>(st.values.at(0)));
        return out;
    }

private:
    Events& events_;
    bool connected_ = false;
};

// A file is authentic when its signature reads "signed:" and a hash of the
// file's bytes: short, as a real signature is.
class FakeVerifier : public SignatureVerifier {
public:
    explicit FakeVerifier(FakeFileSystem& files) : files_(files) {}
    bool Verify(const std::string& path, const std::string& signature) override
    {
        return files_.Has(path) && signature == Sign(files_.Content(path));
    }
    static std::string Sign(const std::string& bytes)
    {
        return "signed:" + std::to_string(std::hash<std::string>{}(bytes));
    }

private:
    FakeFileSystem& files_;
};

// The transfers of the server's files, read block by block as the table says.
class FakeInternet : public Internet {
public:
    FakeInternet(Events& events, const FakeServer& server) : events_(events), server_(server) {}

    bool failOpen = false;

    std::unique_ptr<InternetSession> Open() override
    {
        events_.push_back("internet open");
        if (failOpen) return nullptr;
        return std::make_unique<Session>(*this);
    }

private:
    class Transfer : public UrlTransfer {
    public:
        Transfer(FakeInternet& net, FakeServer::File file) : net_(net), file_(std::move(file)) {}
        ~Transfer() override { net_.events_.push_back("url close"); }
        int StatusCode() override { return file_.status; }
        std::int64_t ContentLength() override { return file_.contentLength; }
        bool Read(char* buffer, std::size_t size, std::size_t& read) override
        {
            read = 0;
            const std::size_t end = std::min(file_.body.size(), file_.cutAfter);
            if (position_ < end) {
                read = std::min(size, end - position_);
                std::copy_n(file_.body.begin() + static_cast<std::ptrdiff_t>(position_), read, buffer);
                position_ += read;
                return true;
            }
            if (file_.endless) {
                read = size;
                std::fill(buffer, buffer + size, 'x');
            }
            return !file_.readFails;
        }

    private:
        FakeInternet& net_;
        FakeServer::File file_;
        std::size_t position_ = 0;
    };

    class Session : public InternetSession {
    public:
        explicit Session(FakeInternet& net) : net_(net) {}
        ~Session() override { net_.events_.push_back("internet close"); }
        std::unique_ptr<UrlTransfer> OpenUrl(const std::string& url) override
        {
            net_.events_.push_back("open url " + url);
            const FakeServer::File* file = net_.server_.Find(url);
            if (!file || !file->opens) return nullptr;
            return std::make_unique<Transfer>(net_, *file);
        }

    private:
        FakeInternet& net_;
    };

    Events& events_;
    const FakeServer& server_;
};

class FakeWindow : public UpdateWindow {
public:
    explicit FakeWindow(Events& events) : events_(events) {}
    std::string status = "MSG_1";
    bool visible = false;
    int maximum[2] = {100, 100}, position[2] = {0, 0};

    void Show() override
    {
        visible = true;
        events_.push_back("window show");
    }
    void Hide() override
    {
        visible = false;
        events_.push_back("window hide");
    }
    void SetStatusText(const std::string& text) override
    {
        status = text;
        events_.push_back("status " + text);
    }
    void SetBarMaximum(Bar bar, int value) override
    {
        maximum[bar == Bar::File ? 0 : 1] = value;
        events_.push_back(std::string(bar == Bar::File ? "pb1" : "pb2") + " max " + std::to_string(value));
    }
    void SetBarPosition(Bar bar, int value) override
    {
        position[bar == Bar::File ? 0 : 1] = value;
        events_.push_back(std::string(bar == Bar::File ? "pb1" : "pb2") + " pos " + std::to_string(value));
    }

private:
    Events& events_;
};

class FakeEngine : public DatabaseEngine {
public:
    bool ready = true;
    bool IsDatabaseEngineReady() override { return ready; }
};

}  // namespace nivra::fakes
