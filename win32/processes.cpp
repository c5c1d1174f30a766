#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "win32/services.h"

namespace nivra::win32 {

std::string WinProcesses::ProgramFolder()
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            std::string path(buffer.data(), n);
            return path.substr(0, path.find_last_of("\\/:") + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string WinProcesses::CommandLine() { return GetCommandLineA(); }

void WinProcesses::Exec(const std::string& commandLine) { WinExec(commandLine.c_str(), SW_SHOW); }

void WinProcesses::ShellOpen(const std::string& file, const std::string& parameters)
{
    ShellExecuteA(static_cast<HWND>(shellOwner_), "open", file.c_str(), parameters.c_str(), nullptr, SW_SHOW);
}

void WinProcesses::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

void WinProcesses::EndProgramByWindowClass(const std::string& windowClass, unsigned exitCode)
{
    HWND window = FindWindowA(windowClass.c_str(), nullptr);
    if (!window) return;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (!process) return;
    TerminateProcess(process, exitCode);
    CloseHandle(process);
}

}  // namespace nivra::win32
