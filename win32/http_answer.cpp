#include "win32/http_answer.h"

#include <string_view>

#include "platform/http.h"

namespace nivra::win32 {

int QueryStatus(HINTERNET request)
{
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return static_cast<int>(status);
}

std::int64_t QueryContentLength(HINTERNET request)
{
    char text[64];
    DWORD size = sizeof text - 1;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
    return ParseContentLength(std::string_view(text, size));
}

}  // namespace nivra::win32
