#pragma once

#include <string>

namespace nivra {

// The running process and the programs it starts.
class Processes {
public:
    virtual ~Processes() = default;

    // The folder of the running program's executable, with its trailing backslash.
    virtual std::string ProgramFolder() = 0;
    // Starts a program with WinExec and SW_SHOW; the result is not looked at.
    virtual void Exec(const std::string& commandLine) = 0;
};

}  // namespace nivra
