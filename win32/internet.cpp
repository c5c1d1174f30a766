#include <windows.h>
#include <wininet.h>

#include "win32/handles.h"
#include "win32/services.h"

namespace nivra::win32 {
namespace {

class WinUrlTransfer : public UrlTransfer {
public:
    explicit WinUrlTransfer(UniqueInternet url) : url_(std::move(url)) {}

    int StatusCode() override
    {
        DWORD status = 0, size = sizeof status;
        if (!HttpQueryInfoA(url_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
            return 0;
        return static_cast<int>(status);
    }

    std::int64_t ContentLength() override
    {
        char text[64];
        DWORD size = sizeof text - 1;
        if (!HttpQueryInfoA(url_.get(), HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
        return ParseContentLength(std::string_view(text, size));
    }

    bool Read(char* buffer, std::size_t size, std::size_t& read) override
    {
        DWORD n = 0;
        BOOL ok = InternetReadFile(url_.get(), buffer, static_cast<DWORD>(size), &n);
        read = n;
        return ok != 0;
    }

private:
    UniqueInternet url_;
};

class WinInternetSession : public InternetSession {
public:
    explicit WinInternetSession(UniqueInternet session) : session_(std::move(session)) {}

    std::unique_ptr<UrlTransfer> OpenUrl(const std::string& url) override
    {
        UniqueInternet handle(InternetOpenUrlA(session_.get(), url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
        if (!handle) return nullptr;
        return std::make_unique<WinUrlTransfer>(std::move(handle));
    }

private:
    UniqueInternet session_;
};

}  // namespace

std::unique_ptr<InternetSession> WinInternet::Open()
{
    UniqueInternet session(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return nullptr;
    DWORD timeout = receiveTimeoutMs_;
    InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(session.get(), INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    return std::make_unique<WinInternetSession>(std::move(session));
}

}  // namespace nivra::win32
