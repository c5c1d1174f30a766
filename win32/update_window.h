#pragma once

#include "platform/window.h"
#include "win32/forms.h"

namespace nivra::win32 {

// The updater's form TfmUpdate: the banner Image1, the status label MSG_1
// and the progress bars pb1 (the file) and pb2 (the whole run).
class WinUpdateWindow : public FormWindow, public UpdateWindow {
public:
    WinUpdateWindow(const std::string& caption, const WinApplication& application);
    // The window goes before the banner it shows.
    ~WinUpdateWindow() override { Destroy(); }

    void Show() override { FormWindow::Show(); }
    void Hide() override { FormWindow::Hide(); }
    void SetStatusText(const std::string& text) override;
    void SetBarMaximum(Bar bar, int maximum) override;
    void SetBarPosition(Bar bar, int position) override;

private:
    void* Control(Bar bar) const { return bar == Bar::File ? pb1_ : pb2_; }

    void* MSG_1_ = nullptr;
    void* pb1_ = nullptr;
    void* pb2_ = nullptr;
    UniqueGdiObject banner_;

    struct BarState {
        int maximum = 100;     // as the bar has it; 0 shows no progress
        long long shown = 0;   // the fill in pixels last sent
    };
    BarState bars_[2];
};

}  // namespace nivra::win32
