#pragma once

#include <string>

namespace nivra {

// The running process and the programs it starts.
class Processes {
public:
    virtual ~Processes() = default;

    // The folder of the running program's executable, with its trailing backslash.
    virtual std::string ProgramFolder() = 0;
    // The command line the program was started with, as the system gives it.
    virtual std::string CommandLine() = 0;
    // The system's own folder, with its trailing backslash.
    virtual std::string SystemFolder() = 0;
    // Starts the program file at `program`, a full path that is never looked
    // up elsewhere, with `commandLine` as the command line it sees, shown
    // normally; the result is not looked at.
    virtual void Exec(const std::string& program, const std::string& commandLine) = 0;
    // Opens a file with a program through the shell, the way the user would
    // open it, shown normally; the result is not looked at.
    virtual void ShellOpen(const std::string& program, const std::string& parameters) = 0;
    // Ends the process that owns the first top-level window of the class, if
    // there is one, with the exit code. Failures are not reported.
    virtual void EndProgramByWindowClass(const std::string& windowClass, unsigned exitCode) = 0;
    // Blocks the calling thread.
    virtual void Sleep(unsigned milliseconds) = 0;
};

}  // namespace nivra
