#pragma once

#include <cstdint>
#include <string>

#include "win32/unique_handle.h"

namespace nivra::win32 {

class WinApplication;

// Design values of a form: a fixed single border without title-bar buttons,
// centred on the screen, button-face background, Tahoma -11.
struct FormLayout {
    const wchar_t* className;
    std::string caption;  // UTF-8
    int clientWidth;
    int clientHeight;
};

// A form's window, created hidden; destroyed with the object. The application
// says which cursor the form shows.
class FormWindow {
public:
    FormWindow(const FormLayout& layout, const WinApplication& application);
    virtual ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    void* handle() const { return window_; }
    void* font() const { return font_.get(); }
    void Show();
    void Hide();

protected:
    // Destroys the window now; the destructor then has nothing left to do. A
    // form whose controls show objects of its own calls it in its destructor,
    // so that the window goes before what it shows.
    void Destroy();

    // A form's own handling of a message; false leaves it to the default.
    virtual bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result);

private:
    friend struct FormWindowAccess;

    const WinApplication& application_;
    UniqueGdiObject font_;
    void* window_ = nullptr;
};

}  // namespace nivra::win32
