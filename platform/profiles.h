#pragma once

#include <string>

namespace nivra {

// INI files through the system's profile functions.
class Profiles {
public:
    virtual ~Profiles() = default;

    // The value of the key, or the default when the file, section or key is missing.
    virtual std::string Read(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& fallback) = 0;
    // Creates the file, the section or the key where missing. Raises on failure.
    virtual void Write(const std::string& path, const std::string& section,
                       const std::string& key, const std::string& value) = 0;
    // Asks the system to write out what it caches for the file; the result is not looked at.
    virtual void Flush(const std::string& path) = 0;
};

// One INI file for writing. Opening only records the path; releasing the
// object flushes the file.
class IniFile {
public:
    IniFile(Profiles& profiles, std::string path) : profiles_(profiles), path_(std::move(path)) {}
    ~IniFile() { profiles_.Flush(path_); }
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void WriteString(const std::string& section, const std::string& key, const std::string& value)
    {
        profiles_.Write(path_, section, key, value);
    }

private:
    Profiles& profiles_;
    std::string path_;
};

}  // namespace nivra
