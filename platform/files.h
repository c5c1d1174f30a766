#pragma once

#include <string>

namespace nivra {

// File services of the program folder. Paths are 8-bit text in the system
// code page, passed to the system unchanged; a path without a folder is
// taken in the process's current folder.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True only for an existing file: a folder of that name does not count.
    virtual bool IsFile(const std::string& path) = 0;
    virtual bool IsDirectory(const std::string& path) = 0;

    // Delete and the two renames report failure only through their result.
    virtual bool Remove(const std::string& path) = 0;
    // Never replaces an existing file.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Replaces an existing file in one step; on failure both stay as they were.
    virtual bool RenameReplacing(const std::string& from, const std::string& to) = 0;

    // Reads the whole file, letting others read but not write it meanwhile.
    // Raises when the file cannot be opened or read.
    virtual std::string ReadAll(const std::string& path) = 0;
    // Creates the file, or empties an existing one, and writes the bytes.
    // Raises when the file cannot be created or fully written.
    virtual void WriteAll(const std::string& path, const std::string& bytes) = 0;

    // Creates one folder; its parent must exist. Raises on failure.
    virtual void MakeDirectory(const std::string& path) = 0;
};

}  // namespace nivra
