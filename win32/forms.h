#pragma once

#include <cstdint>
#include <string>

#include "win32/unique_handle.h"

namespace nivra::win32 {

// The application's screen cursor: the hourglass over all its windows while set.
extern bool busyCursor;

// Design values of a form: a fixed single border without title-bar buttons,
// centred on the screen, button-face background, Tahoma -11.
struct FormLayout {
    const wchar_t* className;
    std::string caption;  // UTF-8
    int clientWidth;
    int clientHeight;
};

// A form's window, created hidden; destroyed with the object.
class FormWindow {
public:
    explicit FormWindow(const FormLayout& layout);
    virtual ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    void* handle() const { return window_; }
    void* font() const { return font_.get(); }
    void Show();
    void Hide();

protected:
    // A form's own handling of a message; false leaves it to the default.
    virtual bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result);

private:
    friend struct FormWindowAccess;

    UniqueGdiObject font_;
    void* window_ = nullptr;
};

}  // namespace nivra::win32
