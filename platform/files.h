#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nivra {

// A file being written block by block. Closing it writes out what the system
// still holds, and raises when that fails; destroying an open one only closes it.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Raises when the block cannot be written in full.
    virtual void Write(const char* data, std::size_t size) = 0;
    virtual void Close() = 0;
};

// One entry of a folder search: its name, and what else it is than a plain file.
struct DirectoryEntry {
    std::string name;
    bool directory = false;
    bool hidden = false;
    bool system = false;
    bool volumeLabel = false;
};

// File services of the program folder. Paths are 8-bit text in the system
// code page, passed to the system unchanged; a path without a folder is
// taken in the process's current folder.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True only for an existing file: a folder of that name does not count.
    virtual bool IsFile(const std::string& path) = 0;
    virtual bool IsDirectory(const std::string& path) = 0;

    // Delete and rename report failure only through their result.
    virtual bool Remove(const std::string& path) = 0;
    // Replaces an existing file in one step; on failure both stay as they were.
    virtual bool RenameReplacing(const std::string& from, const std::string& to) = 0;

    // Reads the whole file, letting others read but not write it meanwhile.
    // Raises when the file cannot be opened or read.
    virtual std::string ReadAll(const std::string& path) = 0;
    // Creates the file, or empties an existing one, writes the bytes and
    // writes them out to the medium. Raises when the file cannot be created
    // or fully written.
    virtual void WriteAll(const std::string& path, const std::string& bytes) = 0;

    // Creates the file anew for writing. Raises when it cannot be created.
    virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& path) = 0;

    // Creates one folder; its parent must exist. Raises on failure.
    virtual void MakeDirectory(const std::string& path) = 0;

    // The entries that match a wildcard pattern ("folder\*.zip") under the
    // system's own name matching, in the order the system gives them.
    virtual std::vector<DirectoryEntry> Find(const std::string& pattern) = 0;
};

// A file written beside its target, which takes the target's place in one
// step once it is complete. Until then it is deleted on every way out.
class TemporaryFile {
public:
    TemporaryFile(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!path_.empty() && files_.IsFile(path_)) files_.Remove(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    // Replaces the target, or becomes it. Raises when the target cannot be replaced.
    void PutInPlaceOf(const std::string& target);

private:
    FileSystem& files_;
    std::string path_;
};

}  // namespace nivra
