#include "win32/update_window.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "jpeg/jpeg.h"
#include "win32/handles.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

constexpr int kWidth = 394, kHeight = 141, kImageHeight = 113, kBarHeight = 14;
constexpr int kLabelLeft = 108, kLabelTop = 93, kLabelHeight = 13;

// A control above every one created before it (the system would put a new
// child at the bottom).
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id)
{
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return child;
}

// The banner from the program's resources, decoded by libjpeg into a bitmap.
UniqueGdiObject LoadBanner()
{
    HRSRC resource = FindResourceW(nullptr, L"BANNER", reinterpret_cast<LPCWSTR>(RT_RCDATA));
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    auto picture = DecodeJpeg(std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, resource)));
    if (!picture) return {};

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture->width;
    info.bmiHeader.biHeight = -picture->height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return {};
    const std::size_t stride = (static_cast<std::size_t>(picture->width) * 3 + 3) & ~std::size_t(3);
    for (int y = 0; y < picture->height; ++y) {
        auto* row = static_cast<unsigned char*>(bits) + stride * y;
        const auto* rgb = picture->rgb.data() + static_cast<std::size_t>(y) * picture->width * 3;
        for (int x = 0; x < picture->width; ++x) {
            row[x * 3 + 0] = rgb[x * 3 + 2];
            row[x * 3 + 1] = rgb[x * 3 + 1];
            row[x * 3 + 2] = rgb[x * 3 + 0];
        }
    }
    return bitmap;
}

}  // namespace

WinUpdateWindow::WinUpdateWindow(const std::string& caption, const WinApplication& application)
    : FormWindow(FormLayout{L"TfmUpdate", caption, kWidth, kHeight}, application)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    HWND form = static_cast<HWND>(handle());
    // Creation order is the stacking order: a later control lies above an earlier one.
    HWND image = Child(form, L"Static", nullptr, SS_BITMAP | SS_CENTERIMAGE, 0, 0, kWidth, kImageHeight, 1);
    banner_ = LoadBanner();
    if (banner_) SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_.get()));
    SetWindowPos(image, nullptr, 0, 0, kWidth, kImageHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    HWND label = Child(form, L"Static", L"MSG_1", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kLabelLeft, kLabelTop,
                       33, kLabelHeight, 2);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
    MSG_1_ = label;

    pb1_ = Child(form, PROGRESS_CLASSW, nullptr, 0, 0, kImageHeight, kWidth, kBarHeight, 3);
    pb2_ = Child(form, PROGRESS_CLASSW, nullptr, PBS_SMOOTH, 0, kImageHeight + kBarHeight, kWidth, kBarHeight, 4);
    for (HWND bar : {static_cast<HWND>(pb1_), static_cast<HWND>(pb2_)}) {
        SendMessageW(bar, PBM_SETRANGE32, 0, 100);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
    }
}

void WinUpdateWindow::SetStatusText(const std::string& text)
{
    HWND label = static_cast<HWND>(MSG_1_);
    const std::wstring wide = AnsiToWide(text);
    SetWindowTextW(label, wide.c_str());

    // The label sizes itself to its text, growing to the right.
    SIZE extent{0, 0};
    {
        WindowDc dc(label);
        DcSelection selected(dc.get(), font());
        GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &extent);
    }
    SetWindowPos(label, nullptr, 0, 0, extent.cx, kLabelHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

// The bars change once a block; a message that would not change what a bar
// shows is not sent, so a fast transfer does not wait for repaints.
void WinUpdateWindow::SetBarMaximum(Bar bar, int maximum)
{
    BarState& state = bars_[bar == Bar::File ? 0 : 1];
    if (state.maximum == maximum) return;
    state.maximum = maximum;
    state.shown = -1;
    // A bar without a maximum shows no progress.
    SendMessageW(static_cast<HWND>(Control(bar)), PBM_SETRANGE32, 0, maximum > 0 ? maximum : 1);
}

void WinUpdateWindow::SetBarPosition(Bar bar, int position)
{
    BarState& state = bars_[bar == Bar::File ? 0 : 1];
    const int value = state.maximum > 0 ? std::clamp(position, 0, state.maximum) : 0;
    // The fill in pixels, the bar being as wide as the window. It is full only
    // at the maximum, so the last message of a bar is never left out; a bar
    // without a maximum gets one message, not one a block.
    const long long pixels = state.maximum > 0 ? static_cast<long long>(value) * kWidth / state.maximum : 0;
    if (pixels == state.shown) return;
    state.shown = pixels;
    SendMessageW(static_cast<HWND>(Control(bar)), PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

}  // namespace nivra::win32
