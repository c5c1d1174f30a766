// The Yes/No question of the updater: a dialog of our own, since the system
// message box cannot make Esc answer a Yes/No question.

#include <windows.h>

#include <vector>

#include "win32/handles.h"
#include "win32/services.h"
#include "win32/text.h"

namespace nivra::win32 {
namespace {

constexpr WORD kTextId = 0xFFFF;  // the id the system's message boxes give their text

// Dialog units: text and buttons laid out the way the platform's message dialogs are.
struct Layout {
    short textWidth, textHeight, buttonWidth = 50, buttonHeight = 14, margin = 8, gap = 6;
};

void Align(std::vector<WORD>& t)
{
    if (t.size() % 2) t.push_back(0);
}

void AddString(std::vector<WORD>& t, const std::wstring& s)
{
    t.insert(t.end(), s.begin(), s.end());
    t.push_back(0);
}

void AddItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
             const std::wstring& text)
{
    Align(t);
    DLGITEMTEMPLATE item{style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
    const WORD* raw = reinterpret_cast<const WORD*>(&item);
    t.insert(t.end(), raw, raw + sizeof item / sizeof(WORD));
    t.push_back(0xFFFF);
    t.push_back(classAtom);
    AddString(t, text);
    t.push_back(0);  // no creation data
}

INT_PTR CALLBACK QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetForegroundWindow(dialog);
        SetFocus(GetDlgItem(dialog, IDYES));
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDYES:
            EndDialog(dialog, IDYES);
            return TRUE;
        case IDNO:
        case IDCANCEL:  // Esc, and closing the box
            EndDialog(dialog, IDNO);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, IDNO);
        return TRUE;
    }
    return FALSE;
}

// The text's size in dialog units, as the dialog's font lays it out.
void MeasureText(const std::wstring& text, Layout& layout)
{
    WindowDc dc(nullptr);
    UniqueGdiObject font(CreateFontW(-MulDiv(8, GetDeviceCaps(dc.get(), LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE,
                                     FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
    DcSelection selected(dc.get(), font.get());
    TEXTMETRICW metrics;
    GetTextMetricsW(dc.get(), &metrics);
    SIZE average;
    GetTextExtentPoint32W(dc.get(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &average);
    const int baseX = (average.cx / 26 + 1) / 2, baseY = metrics.tmHeight;
    RECT r{0, 0, MulDiv(300, baseX, 4), 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // At least as wide as the two buttons side by side.
    layout.textWidth =
        static_cast<short>(std::max(MulDiv(r.right, 4, baseX) + 4, 2 * layout.buttonWidth + layout.gap));
    layout.textHeight = static_cast<short>(std::max(MulDiv(r.bottom, 8, baseY) + 2, 8));
}

}  // namespace

bool WinApplication::AskYesNo(const std::string& text)
{
    const std::wstring wide = Utf8ToWide(text);
    Layout l{};
    MeasureText(wide, l);
    const short width = static_cast<short>(l.textWidth + 2 * l.margin);
    const short buttonsTop = static_cast<short>(l.margin + l.textHeight + l.margin);
    const short height = static_cast<short>(buttonsTop + l.buttonHeight + l.margin);
    const short buttonsLeft = static_cast<short>((width - (2 * l.buttonWidth + l.gap)) / 2);

    std::vector<WORD> t;
    DLGTEMPLATE dialog{DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 3, 0, 0, width,
                       height};
    const WORD* raw = reinterpret_cast<const WORD*>(&dialog);
    t.insert(t.end(), raw, raw + sizeof dialog / sizeof(WORD));
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    AddString(t, title());
    t.push_back(8);  // font size
    AddString(t, L"Tahoma");
    AddItem(t, SS_LEFT | SS_NOPREFIX, l.margin, l.margin, l.textWidth, l.textHeight, kTextId, 0x0082, wide);
    AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, buttonsLeft, buttonsTop, l.buttonWidth, l.buttonHeight,
            IDYES, 0x0080, L"&Yes");
    AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, static_cast<short>(buttonsLeft + l.buttonWidth + l.gap), buttonsTop,
            l.buttonWidth, l.buttonHeight, IDNO, 0x0080, L"&No");

    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr,
                                                   QuestionProcedure, 0);
    return answer == IDYES;
}

}  // namespace nivra::win32
