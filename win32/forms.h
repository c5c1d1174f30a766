#pragma once

#include <string>

namespace nivra::win32 {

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
    explicit FormWindow(const FormLayout& layout, void* windowProcedure = nullptr);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    void* handle() const { return window_; }
    void* font() const { return font_; }
    void Show();
    void Hide();

private:
    void* window_ = nullptr;
    void* font_ = nullptr;
};

}  // namespace nivra::win32
