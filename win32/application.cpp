#include <windows.h>
#include <objbase.h>

#include <vector>

#include "win32/services.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

// The default title: the program's file name without its folder, cut at its
// first dot, every letter after the first in lower case.
std::wstring DefaultTitleFromPath(const std::wstring& path)
{
    std::wstring name = path.substr(path.find_last_of(L"\\/:") + 1);
    name = name.substr(0, name.find(L'.'));
    if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    return name;
}

}  // namespace

WinApplication::WinApplication()
{
    std::vector<wchar_t> buffer(32768);
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    title_ = DefaultTitleFromPath(std::wstring(buffer.data(), n));
}

WinApplication::~WinApplication()
{
    if (comInitialized_) CoUninitialize();
}

void WinApplication::Initialize()
{
    // The common controls are registered by the window that has them (see
    // update_window.cpp): the launcher has none, and loading the library
    // would cost its start-up tens of milliseconds under Wine.
    comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void WinApplication::SetTitle(const std::string& title) { title_ = Utf8ToWide(title); }

void WinApplication::Run()
{
    running_ = true;
    if (endRequested_) PostQuitMessage(0);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    running_ = false;
}

void WinApplication::RequestEnd()
{
    // A quit message posted now would close the next message box at once.
    if (running_)
        PostQuitMessage(0);
    else
        endRequested_ = true;
}

void WinApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            endRequested_ = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void WinApplication::SetBusyCursor(bool busy)
{
    busyCursor_ = busy;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(busy ? IDC_WAIT : IDC_ARROW)));
}

void WinApplication::ShowMessage(const std::string& text)
{
    MessageBoxW(nullptr, Utf8ToWide(text).c_str(), title_.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

void WinApplication::ShowErrorReport(const std::string& text)
{
    MessageBoxW(nullptr, Utf8ToWide(text).c_str(), title_.c_str(),
                MB_OK | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace nivra::win32
