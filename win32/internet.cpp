#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "win32/handles.h"
#include "win32/services.h"

namespace nivra::win32 {
namespace {

// WinINet under Wine ignores the receive time-out once the body has begun,
// so each read runs on a reader thread of the transfer and the caller waits
// for it no longer than the time-out. A reader that overruns is left to end
// on its own, together with the handle it reads from.
class Reader {
public:
    explicit Reader(UniqueInternet url) : shared_(std::make_shared<Shared>())
    {
        shared_->url = std::move(url);
        std::thread([s = shared_] { Run(s); }).detach();
    }

    ~Reader()
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
        shared_->wake.notify_all();
    }

    HINTERNET handle() const { return shared_->url.get(); }

    bool Read(char* buffer, std::size_t size, std::size_t& read, unsigned long timeoutMs)
    {
        read = 0;
        std::unique_lock<std::mutex> lock(shared_->mutex);
        if (shared_->abandoned) return false;
        shared_->wanted = std::min(size, shared_->buffer.size());
        shared_->requested = true;
        shared_->finished = false;
        shared_->wake.notify_all();
        if (!shared_->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shared_->finished; })) {
            shared_->abandoned = true;
            return false;
        }
        if (!shared_->ok) return false;
        std::memcpy(buffer, shared_->buffer.data(), shared_->got);
        read = shared_->got;
        return true;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake, done;
        UniqueInternet url;
        std::vector<char> buffer = std::vector<char>(64 * 1024);
        std::size_t wanted = 0, got = 0;
        bool requested = false, finished = false, ok = false, stop = false, abandoned = false;
    };

    static void Run(std::shared_ptr<Shared> s)
    {
        std::unique_lock<std::mutex> lock(s->mutex);
        for (;;) {
            s->wake.wait(lock, [&] { return s->requested || s->stop; });
            if (s->stop) return;  // the handle closes with the last owner
            s->requested = false;
            const std::size_t wanted = s->wanted;
            lock.unlock();
            DWORD n = 0;
            const BOOL ok = InternetReadFile(s->url.get(), s->buffer.data(), static_cast<DWORD>(wanted), &n);
            lock.lock();
            s->ok = ok != 0;
            s->got = n;
            s->finished = true;
            s->done.notify_all();
            if (s->abandoned) return;
        }
    }

    std::shared_ptr<Shared> shared_;
};

class WinUrlTransfer : public UrlTransfer {
public:
    WinUrlTransfer(UniqueInternet url, unsigned long timeoutMs) : reader_(std::move(url)), timeoutMs_(timeoutMs) {}

    int StatusCode() override
    {
        DWORD status = 0, size = sizeof status;
        if (!HttpQueryInfoA(reader_.handle(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                            nullptr))
            return 0;
        return static_cast<int>(status);
    }

    std::int64_t ContentLength() override
    {
        char text[64];
        DWORD size = sizeof text - 1;
        if (!HttpQueryInfoA(reader_.handle(), HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
        return ParseContentLength(std::string_view(text, size));
    }

    bool Read(char* buffer, std::size_t size, std::size_t& read) override
    {
        return reader_.Read(buffer, size, read, timeoutMs_);
    }

private:
    Reader reader_;
    unsigned long timeoutMs_;
};

class WinInternetSession : public InternetSession {
public:
    WinInternetSession(UniqueInternet session, unsigned long timeoutMs)
        : session_(std::move(session)), timeoutMs_(timeoutMs)
    {
    }

    std::unique_ptr<UrlTransfer> OpenUrl(const std::string& url) override
    {
        UniqueInternet handle(InternetOpenUrlA(session_.get(), url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
        if (!handle) return nullptr;
        return std::make_unique<WinUrlTransfer>(std::move(handle), timeoutMs_);
    }

private:
    UniqueInternet session_;
    unsigned long timeoutMs_;
};

}  // namespace

std::unique_ptr<InternetSession> WinInternet::Open()
{
    UniqueInternet session(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return nullptr;
    // Bounds the wait for the answer's head; the reads bound themselves.
    DWORD timeout = receiveTimeoutMs_;
    InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    return std::make_unique<WinInternetSession>(std::move(session), receiveTimeoutMs_);
}

}  // namespace nivra::win32
