#include <windows.h>

#include <algorithm>
#include <vector>

#include "win32/handles.h"
#include "win32/services.h"
#include "win32/text.h"

namespace nivra::win32 {

bool WinFileSystem::IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinFileSystem::IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinFileSystem::Remove(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool WinFileSystem::RenameReplacing(const std::string& from, const std::string& to)
{
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void ReadInBlocks(const std::string& path, const std::function<void(const char* data, std::size_t size)>& take)
{
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLastError("cannot open", path);

    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            RaiseLastError("cannot read", path);
        if (n == 0) break;
        take(buffer.data(), n);
    }
}

std::string WinFileSystem::ReadAll(const std::string& path)
{
    std::string bytes;
    ReadInBlocks(path, [&](const char* data, std::size_t size) { bytes.append(data, size); });
    return bytes;
}

namespace {

class WinOutputFile : public OutputFile {
public:
    WinOutputFile(UniqueFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

    void Write(const char* data, std::size_t size) override
    {
        while (size > 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
            DWORD n = 0;
            if (!WriteFile(file_.get(), data, chunk, &n, nullptr) || n != chunk)
                RaiseLastError("cannot write", path_);
            data += n;
            size -= n;
        }
    }

    void Close() override
    {
        // The bytes reach the stick before the file can take another's place.
        if (file_ && (!FlushFileBuffers(file_.get()) || !CloseHandle(file_.release())))
            RaiseLastError("cannot write", path_);
    }

private:
    UniqueFile file_;
    std::string path_;
};

}  // namespace

std::unique_ptr<OutputFile> WinFileSystem::CreateOutput(const std::string& path)
{
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) RaiseLastError("cannot create", path);
    return std::make_unique<WinOutputFile>(std::move(file), path);
}

void WinFileSystem::WriteAll(const std::string& path, const std::string& bytes)
{
    std::unique_ptr<OutputFile> output = CreateOutput(path);
    output->Write(bytes.data(), bytes.size());
    output->Close();
}

std::vector<DirectoryEntry> WinFileSystem::Find(const std::string& pattern)
{
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAA data;
    UniqueFind search(FindFirstFileA(pattern.c_str(), &data));
    if (!search) return entries;
    // The volume label's bit from DOS, which the headers no longer name.
    constexpr DWORD kVolumeLabel = 0x08;
    do {
        const DWORD attributes = data.dwFileAttributes;
        entries.push_back({data.cFileName, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (attributes & FILE_ATTRIBUTE_HIDDEN) != 0, (attributes & FILE_ATTRIBUTE_SYSTEM) != 0,
                           (attributes & kVolumeLabel) != 0});
    } while (FindNextFileA(search.get(), &data));
    return entries;
}

void WinFileSystem::MakeDirectory(const std::string& path)
{
    if (!CreateDirectoryA(path.c_str(), nullptr)) RaiseLastError("cannot create folder", path);
}

}  // namespace nivra::win32
