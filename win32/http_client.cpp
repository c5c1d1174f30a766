#include <windows.h>
#include <wininet.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "win32/handles.h"
#include "win32/http_answer.h"
#include "win32/services.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
constexpr char kAcceptHeader[] = "Accept: text/html, */*\r\n";

// WinINet's own time-outs, where it honours them; the whole request, a
// black-holed server included, is bounded by the answer deadline.
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kReceiveTimeoutMs = 5000;

struct Answer {
    std::string body;
    std::int64_t contentLength = -1;
};

[[noreturn]] void Fail(const std::string& what, DWORD code)
{
    throw HttpError(what + ": " + SystemErrorText(code));
}

void SetTimeouts(HINTERNET handle)
{
    DWORD connect = kConnectTimeoutMs, receive = kReceiveTimeoutMs;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof receive);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

Answer Perform(const char* verb, const std::string& url, std::size_t maxBytes)
{
    std::vector<char> host(INTERNET_MAX_HOST_NAME_LENGTH + 1), path(INTERNET_MAX_URL_LENGTH + 1),
        extra(INTERNET_MAX_URL_LENGTH + 1);
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path.size());
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts)) Fail("bad address " + url, GetLastError());
    if (parts.nScheme != INTERNET_SCHEME_HTTP) throw HttpError("not a plain HTTP address: " + url);

    UniqueInternet session(InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!session) Fail("InternetOpen", GetLastError());
    SetTimeouts(session.get());

    UniqueInternet connection(InternetConnectA(session.get(), host.data(), parts.nPort, nullptr,
                                               nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) Fail("InternetConnect", GetLastError());

    const std::string object = std::string(path.data()) + extra.data();
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                        INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
    UniqueInternet request(HttpOpenRequestA(connection.get(), verb, object.c_str(), "HTTP/1.1",
                                            nullptr, nullptr, flags, 0));
    if (!request) Fail("HttpOpenRequest", GetLastError());
    SetTimeouts(request.get());

    if (!HttpSendRequestA(request.get(), kAcceptHeader, static_cast<DWORD>(-1), nullptr, 0))
        Fail(std::string(verb) + " " + url, GetLastError());

    const int status = QueryStatus(request.get());
    if (status < 200 || status > 299)
        throw HttpError("HTTP " + std::to_string(status) + " for " + url);

    Answer answer;
    answer.contentLength = QueryContentLength(request.get());

    if (std::string_view(verb) == "HEAD") return answer;

    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD n = 0;
        if (!InternetReadFile(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n))
            Fail("reading " + url, GetLastError());
        if (n == 0) break;
        if (answer.body.size() + n > maxBytes) throw HttpError("answer too large: " + url);
        answer.body.append(buffer.data(), n);
    }
    // WinINet ends a body that the server cut short or reset like a whole one.
    if (answer.contentLength >= 0 && static_cast<std::int64_t>(answer.body.size()) != answer.contentLength)
        throw HttpError("answer cut short: " + url);
    return answer;
}

// The request runs on a worker thread so that the caller's wait, from the
// connection to the last byte, is bounded whatever the network does. The
// state both threads share is read or written only under the lock; the worker
// holds it too, so a worker that overruns is left to finish (or to end with
// the process) on its own copy of everything it uses.
Answer PerformWithDeadline(const char* verb, const std::string& url, std::size_t maxBytes)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        Answer answer;
        std::string error;
    };
    auto shared = std::make_shared<Shared>();

    std::thread([shared, verb, url, maxBytes] {
        Answer answer;
        std::string error;
        try {
            answer = Perform(verb, url, maxBytes);
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) error = "request failed";
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->answer = std::move(answer);
        shared->error = std::move(error);
        shared->done = true;
        shared->finished.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->finished.wait_for(lock, kAnswerDeadline, [&] { return shared->done; }))
        throw HttpError(std::string("no answer in time: ") + url);
    if (!shared->error.empty()) throw HttpError(shared->error);
    return std::move(shared->answer);
}

}  // namespace

std::string WinInetHttpClient::Get(const std::string& url, std::size_t maxBytes)
{
    return PerformWithDeadline("GET", url, maxBytes).body;
}

std::int64_t WinInetHttpClient::Head(const std::string& url)
{
    return PerformWithDeadline("HEAD", url, 0).contentLength;
}

}  // namespace nivra::win32
