#include "win32/forms.h"

#include <windows.h>

#include "platform/error.h"
#include "win32/text.h"

namespace nivra::win32 {

FormWindow::FormWindow(const FormLayout& layout, void* windowProcedure)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, layout.className, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProcedure ? reinterpret_cast<WNDPROC>(windowProcedure) : DefWindowProcW;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, L"MAINICON");
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = layout.className;
        if (!RegisterClassExW(&wc)) throw Error("cannot register the form's window class");
    }

    const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, layout.clientWidth, layout.clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    HWND window = CreateWindowExW(exStyle, layout.className, Utf8ToWide(layout.caption).c_str(), style,
                                  left, top, width, height, nullptr, nullptr, instance, nullptr);
    if (!window) throw Error("cannot create the form's window");
    window_ = window;

    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

FormWindow::~FormWindow()
{
    if (window_) DestroyWindow(static_cast<HWND>(window_));
    if (font_) DeleteObject(static_cast<HFONT>(font_));
}

void FormWindow::Show()
{
    ShowWindow(static_cast<HWND>(window_), SW_SHOW);
    UpdateWindow(static_cast<HWND>(window_));
}

void FormWindow::Hide() { ShowWindow(static_cast<HWND>(window_), SW_HIDE); }

}  // namespace nivra::win32
