#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "win32/handles.h"
#include "win32/http_answer.h"
#include "win32/services.h"

namespace nivra::win32 {
namespace {

// Always from the server, and nothing of the transfer left behind: no copy
// in the cache, no cookies, no log-on on the user's behalf, no dialog.
// Redirects are still followed.
constexpr DWORD kTransferFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                                 INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI;

constexpr std::size_t kBlockBytes = 8192;  // what one read asks for
constexpr std::size_t kBlocks = 16;        // how far the worker reads ahead

// Connecting, sending and waiting for the head of the answer, as for a manifest.
constexpr unsigned long kOpenTimeoutMs = 8000;
// A read that waits longer than this for data fails: a stalled transfer ends.
constexpr unsigned long kReadTimeoutMs = 10000;

// Wine's WinINet honours none of its time-outs once a request is under way,
// so each transfer runs on a worker thread of its own and the caller waits
// for it no longer than its time-outs. The worker opens the URL, then reads
// the body ahead into a few blocks, which the caller takes in order. It owns
// the URL handle and closes it itself when it is done; until then it keeps
// the session open, since the handle belongs to that session. A worker that
// overruns is left to end on its own.
struct Transfer {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;  // either side waits on it for the other
    std::shared_ptr<UniqueInternet> session;
    std::string url;

    // Written by the worker.
    bool busy = true;     // inside a WinINet call
    bool opened = false;  // the open has returned: with a handle, or none
    bool hasHandle = false;
    int status = 0;
    std::int64_t contentLength = -1;
    std::vector<char> data = std::vector<char>(kBlocks * kBlockBytes);
    std::size_t sizes[kBlocks] = {};
    std::size_t first = 0, count = 0, offset = 0;  // the blocks read and not yet taken
    bool ended = false, failed = false;          // what follows the last block

    // Written by the caller: no more reads wanted.
    bool stop = false;

    void Lock() { AcquireSRWLockExclusive(&lock); }
    void Unlock() { ReleaseSRWLockExclusive(&lock); }
    void Wake() { WakeAllConditionVariable(&changed); }
    // False when the deadline has passed.
    bool Wait(ULONGLONG deadline)
    {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        SleepConditionVariableSRW(&changed, &lock, static_cast<DWORD>(deadline - now), 0);
        return true;
    }
};

DWORD WINAPI RunTransfer(void* parameter)
{
    std::unique_ptr<std::shared_ptr<Transfer>> owner(static_cast<std::shared_ptr<Transfer>*>(parameter));
    Transfer& t = **owner;

    UniqueInternet url(InternetOpenUrlA(t.session->get(), t.url.c_str(), nullptr, 0, kTransferFlags, 0));
    const int status = url ? QueryStatus(url.get()) : 0;
    const std::int64_t length = url ? QueryContentLength(url.get()) : -1;

    t.Lock();
    t.busy = false;
    t.opened = true;
    t.hasHandle = static_cast<bool>(url);
    t.status = status;
    t.contentLength = length;
    t.Wake();
    while (url) {
        while (t.count == kBlocks && !t.stop) SleepConditionVariableSRW(&t.changed, &t.lock, INFINITE, 0);
        if (t.stop) break;
        const std::size_t slot = (t.first + t.count) % kBlocks;
        t.busy = true;
        t.Unlock();
        DWORD n = 0;
        const BOOL ok = InternetReadFile(url.get(), t.data.data() + slot * kBlockBytes, kBlockBytes, &n);
        t.Lock();
        t.busy = false;
        if (!ok || n == 0) {
            (ok ? t.ended : t.failed) = true;
            t.Wake();
            break;
        }
        t.sizes[slot] = n;
        ++t.count;
        t.Wake();
    }
    t.Unlock();
    return 0;  // the URL handle closes before the session reference goes
}

class WinUrlTransfer : public UrlTransfer {
public:
    WinUrlTransfer(std::shared_ptr<Transfer> transfer, UniqueKernelHandle worker)
        : transfer_(std::move(transfer)), worker_(std::move(worker))
    {
    }

    // A worker that is not inside a call ends at once, and is waited for so
    // that the URL handle is closed when the transfer is.
    ~WinUrlTransfer() override
    {
        Transfer& t = *transfer_;
        t.Lock();
        t.stop = true;
        const bool idle = !t.busy;
        t.Unlock();
        t.Wake();
        if (idle) WaitForSingleObject(worker_.get(), INFINITE);
    }

    int StatusCode() override { return transfer_->status; }
    std::int64_t ContentLength() override { return transfer_->contentLength; }

    bool Read(char* buffer, std::size_t size, std::size_t& read) override
    {
        read = 0;
        Transfer& t = *transfer_;
        t.Lock();
        const ULONGLONG deadline = GetTickCount64() + kReadTimeoutMs;
        while (t.count == 0 && !t.ended && !t.failed && !t.stop) {
            if (!t.Wait(deadline)) t.stop = true;  // stalled: the worker is left to itself
        }
        bool ok = false;
        if (t.count > 0) {
            const std::size_t slot = t.first;
            read = std::min(size, t.sizes[slot] - t.offset);
            std::memcpy(buffer, t.data.data() + slot * kBlockBytes + t.offset, read);
            t.offset += read;
            if (t.offset == t.sizes[slot]) {
                t.first = (t.first + 1) % kBlocks;
                --t.count;
                t.offset = 0;
            }
            ok = true;
        } else {
            ok = t.ended;
        }
        t.Unlock();
        t.Wake();
        return ok;
    }

private:
    std::shared_ptr<Transfer> transfer_;
    UniqueKernelHandle worker_;
};

class WinInternetSession : public InternetSession {
public:
    explicit WinInternetSession(std::shared_ptr<UniqueInternet> session) : session_(std::move(session)) {}

    std::unique_ptr<UrlTransfer> OpenUrl(const std::string& url) override
    {
        auto transfer = std::make_shared<Transfer>();
        transfer->session = session_;
        transfer->url = url;
        auto* owner = new std::shared_ptr<Transfer>(transfer);
        UniqueKernelHandle worker(CreateThread(nullptr, 0, RunTransfer, owner, 0, nullptr));
        if (!worker) {
            delete owner;
            return nullptr;
        }

        // Connecting, sending and the head of the answer are bounded together.
        Transfer& t = *transfer;
        t.Lock();
        const ULONGLONG deadline = GetTickCount64() + kOpenTimeoutMs;
        while (!t.opened && t.Wait(deadline)) {
        }
        const bool opened = t.opened, hasHandle = t.hasHandle;
        if (!opened || !hasHandle) t.stop = true;
        t.Unlock();
        if (!opened || !hasHandle) return nullptr;
        return std::make_unique<WinUrlTransfer>(std::move(transfer), std::move(worker));
    }

private:
    std::shared_ptr<UniqueInternet> session_;
};

}  // namespace

std::unique_ptr<InternetSession> WinInternet::Open()
{
    auto session = std::make_shared<UniqueInternet>(
        InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!*session) return nullptr;
    return std::make_unique<WinInternetSession>(std::move(session));
}

}  // namespace nivra::win32
