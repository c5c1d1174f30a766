#include <windows.h>
#include <wininet.h>

#include <cstring>
#include <memory>
#include <vector>

#include "win32/handles.h"
#include "win32/services.h"

namespace nivra::win32 {
namespace {

// WinINet under Wine ignores the receive time-out once the body has begun,
// so each read runs on a reader thread of the transfer and the caller waits
// for it no longer than the time-out. A reader that overruns is left to end
// on its own; the handle it reads from is then never closed, since by the
// time the read returns its session may be gone and the handle's value in
// use again. The hand-over uses the system's slim locks, which cost no trip
// to the kernel when nobody waits.
class Reader {
public:
    explicit Reader(UniqueInternet url) : shared_(new Shared)
    {
        shared_->url = std::move(url);
        auto* owner = new std::shared_ptr<Shared>(shared_);
        thread_ = CreateThread(nullptr, 0, Run, owner, 0, nullptr);
        if (!thread_) {
            delete owner;
            shared_->failed = true;
        }
    }

    // An idle reader is stopped and waited for, so that the handle closes
    // before its session does.
    ~Reader()
    {
        AcquireSRWLockExclusive(&shared_->lock);
        shared_->stop = true;
        const bool abandoned = shared_->abandoned;
        ReleaseSRWLockExclusive(&shared_->lock);
        WakeAllConditionVariable(&shared_->wake);
        if (thread_) {
            if (!abandoned) WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    HINTERNET handle() const { return shared_->url.get(); }

    bool Read(char* buffer, std::size_t size, std::size_t& read, unsigned long timeoutMs)
    {
        read = 0;
        Shared& s = *shared_;
        AcquireSRWLockExclusive(&s.lock);
        if (s.abandoned || s.failed) {
            ReleaseSRWLockExclusive(&s.lock);
            return false;
        }
        s.wanted = std::min(size, s.buffer.size());
        s.requested = true;
        s.finished = false;
        WakeConditionVariable(&s.wake);
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (!s.finished) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                s.abandoned = true;
                ReleaseSRWLockExclusive(&s.lock);
                return false;
            }
            SleepConditionVariableSRW(&s.done, &s.lock, static_cast<DWORD>(deadline - now), 0);
        }
        const bool ok = s.ok;
        if (ok) {
            std::memcpy(buffer, s.buffer.data(), s.got);
            read = s.got;
        }
        ReleaseSRWLockExclusive(&s.lock);
        return ok;
    }

private:
    struct Shared {
        SRWLOCK lock = SRWLOCK_INIT;
        CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT, done = CONDITION_VARIABLE_INIT;
        UniqueInternet url;
        std::vector<char> buffer = std::vector<char>(64 * 1024);
        std::size_t wanted = 0, got = 0;
        bool requested = false, finished = false, ok = false, stop = false, abandoned = false, failed = false;
    };

    static DWORD WINAPI Run(void* parameter)
    {
        std::unique_ptr<std::shared_ptr<Shared>> owner(static_cast<std::shared_ptr<Shared>*>(parameter));
        Shared& s = **owner;
        AcquireSRWLockExclusive(&s.lock);
        for (;;) {
            while (!s.requested && !s.stop) SleepConditionVariableSRW(&s.wake, &s.lock, INFINITE, 0);
            if (s.stop) break;  // the handle closes with the last owner
            s.requested = false;
            const std::size_t wanted = s.wanted;
            ReleaseSRWLockExclusive(&s.lock);
            DWORD n = 0;
            const BOOL ok = InternetReadFile(s.url.get(), s.buffer.data(), static_cast<DWORD>(wanted), &n);
            AcquireSRWLockExclusive(&s.lock);
            s.ok = ok != 0;
            s.got = n;
            s.finished = true;
            WakeConditionVariable(&s.done);
            if (s.abandoned) {
                s.url.release();
                break;
            }
        }
        ReleaseSRWLockExclusive(&s.lock);
        return 0;
    }

    std::shared_ptr<Shared> shared_;
    HANDLE thread_ = nullptr;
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
