#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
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

// A read that waits longer than this for data fails: a stalled transfer ends.
constexpr std::chrono::milliseconds kReadTimeout{10000};

// Each transfer runs on a worker thread of its own, and the caller waits for
// it no longer than its time-outs. The worker opens the URL, then reads the
// body ahead into a few blocks, which the caller takes in order. It owns the
// URL handle and closes it when it is done, and until then holds the session,
// to which the handle belongs. The state below is shared by both threads and
// read or written only under the lock; the worker holds it too, so a worker
// that overruns is left to end on its own.
struct Transfer {
    Transfer(std::shared_ptr<UniqueInternet> session, std::string url)
        : session(std::move(session)), url(std::move(url))
    {
    }

    std::mutex mutex;
    std::condition_variable changed;  // either side waits on it for the other
    const std::shared_ptr<UniqueInternet> session;
    const std::string url;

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
};

void RunTransfer(const std::shared_ptr<Transfer> shared)
{
    Transfer& t = *shared;
    UniqueInternet url(InternetOpenUrlA(t.session->get(), t.url.c_str(), nullptr, 0, kTransferFlags, 0));
    const int status = url ? QueryStatus(url.get()) : 0;
    const std::int64_t length = url ? QueryContentLength(url.get()) : -1;

    // Declared after the URL, so released before it closes.
    std::unique_lock<std::mutex> lock(t.mutex);
    t.busy = false;
    t.opened = true;
    t.hasHandle = static_cast<bool>(url);
    t.status = status;
    t.contentLength = length;
    t.changed.notify_all();
    while (url) {
        t.changed.wait(lock, [&] { return t.count < kBlocks || t.stop; });
        if (t.stop) break;
        const std::size_t slot = (t.first + t.count) % kBlocks;
        t.busy = true;
        lock.unlock();  // the caller takes blocks while this one is read
        DWORD n = 0;
        const BOOL ok = InternetReadFile(url.get(), t.data.data() + slot * kBlockBytes, kBlockBytes, &n);
        lock.lock();
        t.busy = false;
        if (!ok || n == 0) {
            (ok ? t.ended : t.failed) = true;
            t.changed.notify_all();
            break;
        }
        t.sizes[slot] = n;
        ++t.count;
        t.changed.notify_all();
    }
}

// The owner of a transfer and its worker, from the moment the worker starts:
// every way out stops the worker.
class WinUrlTransfer : public UrlTransfer {
public:
    // Raises std::system_error when no thread can be started.
    WinUrlTransfer(std::shared_ptr<UniqueInternet> session, std::string url)
        : transfer_(std::make_shared<Transfer>(std::move(session), std::move(url))), worker_(RunTransfer, transfer_)
    {
    }

    // A worker that is not inside a call ends at once, and is waited for so
    // that the URL handle is closed when the transfer is. One inside a call
    // (a stalled open or read) is left to close it when the call returns.
    ~WinUrlTransfer() override
    {
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(transfer_->mutex);
            transfer_->stop = true;
            idle = !transfer_->busy;
        }
        transfer_->changed.notify_all();
        if (idle)
            worker_.join();
        else
            worker_.detach();
    }

    // Connecting, sending and the head of the answer, bounded together.
    // True when the URL opened in time.
    bool WaitForOpen()
    {
        Transfer& t = *transfer_;
        std::unique_lock<std::mutex> lock(t.mutex);
        if (!t.changed.wait_for(lock, kAnswerDeadline, [&] { return t.opened; }) || !t.hasHandle) return false;
        status_ = t.status;
        contentLength_ = t.contentLength;
        return true;
    }

    int StatusCode() override { return status_; }
    std::int64_t ContentLength() override { return contentLength_; }

    bool Read(char* buffer, std::size_t size, std::size_t& read) override
    {
        read = 0;
        Transfer& t = *transfer_;
        bool ok = false;
        {
            std::unique_lock<std::mutex> lock(t.mutex);
            const auto ready = [&] { return t.count > 0 || t.ended || t.failed || t.stop; };
            if (!t.changed.wait_for(lock, kReadTimeout, ready)) t.stop = true;  // stalled: the worker is left to itself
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
        }
        t.changed.notify_all();
        return ok;
    }

private:
    const std::shared_ptr<Transfer> transfer_;
    std::thread worker_;  // after the state it is handed
    int status_ = 0;
    std::int64_t contentLength_ = -1;
};

class WinInternetSession : public InternetSession {
public:
    explicit WinInternetSession(std::shared_ptr<UniqueInternet> session) : session_(std::move(session)) {}

    std::unique_ptr<UrlTransfer> OpenUrl(const std::string& url) override
    {
        std::unique_ptr<WinUrlTransfer> transfer;
        try {
            transfer = std::make_unique<WinUrlTransfer>(session_, url);
        } catch (const std::system_error&) {
            return nullptr;  // no thread to run it on: as if the system gave no handle
        }
        if (!transfer->WaitForOpen()) return nullptr;
        return transfer;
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
