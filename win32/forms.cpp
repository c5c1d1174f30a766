#include "win32/forms.h"

#include <windows.h>

#include "platform/error.h"
#include "win32/services.h"
#include "win32/text.h"

namespace nivra::win32 {

void GdiObjectTraits::Close(Handle object) { DeleteObject(object); }

struct FormWindowAccess {
    static bool Dispatch(FormWindow* form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        std::intptr_t r = 0;
        bool handled = form->OnMessage(message, wParam, lParam, r);
        result = r;
        return handled;
    }
};

namespace {

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (form && FormWindowAccess::Dispatch(form, message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

FormWindow::FormWindow(const FormLayout& layout, const WinApplication& application) : application_(application)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, layout.className, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FormProcedure;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, L"MAINICON");
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = layout.className;
        if (!RegisterClassExW(&wc)) throw Error("cannot register the form's window class");
    }

    // Single fixed border, a caption without system menu: no title-bar buttons.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, layout.clientWidth, layout.clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    font_.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
    HWND window = CreateWindowExW(exStyle, layout.className, Utf8ToWide(layout.caption).c_str(), style, left,
                                  top, width, height, nullptr, nullptr, instance, this);
    if (!window) throw Error("cannot create the form's window");
    window_ = window;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

// The window goes before its font.
FormWindow::~FormWindow() { Destroy(); }

void FormWindow::Destroy()
{
    if (!window_) return;
    SetWindowLongPtrW(static_cast<HWND>(window_), GWLP_USERDATA, 0);
    DestroyWindow(static_cast<HWND>(window_));
    window_ = nullptr;
}

bool FormWindow::OnMessage(unsigned message, std::uintptr_t, std::intptr_t lParam, std::intptr_t& result)
{
    if (message == WM_SETCURSOR && application_.busyCursor() && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        result = TRUE;
        return true;
    }
    if (message == WM_CLOSE) {
        result = 0;
        return true;  // the forms end with the program, not by the user
    }
    return false;
}

void FormWindow::Show()
{
    ShowWindow(static_cast<HWND>(window_), SW_SHOW);
    UpdateWindow(static_cast<HWND>(window_));
}

void FormWindow::Hide() { ShowWindow(static_cast<HWND>(window_), SW_HIDE); }

}  // namespace nivra::win32
