#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "win32/handles.h"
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

std::string WinProcesses::SystemFolder()
{
    char buffer[MAX_PATH];
    UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
    std::string folder(buffer, n < MAX_PATH ? n : 0);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// What WinExec does, with the program file given, so that the system does
// not go looking for it in the current folder.
void WinProcesses::Exec(const std::string& program, const std::string& commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return;
    UniqueKernelHandle process(started.hProcess), thread(started.hThread);
}

void WinProcesses::ShellOpen(const std::string& program, const std::string& parameters)
{
    ShellExecuteA(static_cast<HWND>(shellOwner_), "open", program.c_str(), parameters.c_str(), nullptr, SW_SHOW);
}

void WinProcesses::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

void WinProcesses::EndProgramByWindowClass(const std::string& windowClass, unsigned exitCode)
{
    HWND window = FindWindowA(windowClass.c_str(), nullptr);
    if (!window) return;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process) return;
    TerminateProcess(process.get(), exitCode);
}

}  // namespace nivra::win32
