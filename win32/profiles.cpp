#include <windows.h>

#include <vector>

#include "win32/services.h"
#include "win32/text.h"

namespace nivra::win32 {

std::string WinProfiles::Read(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback)
{
    std::vector<char> buffer(4096);
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                       static_cast<DWORD>(buffer.size()), path.c_str());
    return std::string(buffer.data(), n);
}

void WinProfiles::Write(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value)
{
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()))
        RaiseLastError("cannot write", path);
}

void WinProfiles::Flush(const std::string& path)
{
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

}  // namespace nivra::win32
