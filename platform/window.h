#pragma once

#include <string>

namespace nivra {

// The updater's window as its logic sees it: the status label MSG_1 and the
// progress bars pb1 (the file) and pb2 (the whole run).
class UpdateWindow {
public:
    enum class Bar { File, Overall };

    virtual ~UpdateWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Text in the system code page (it names files as the manifest does).
    virtual void SetStatusText(const std::string& text) = 0;
    // A maximum of 0 shows no progress; a position beyond the maximum shows the bar full.
    virtual void SetBarMaximum(Bar bar, int maximum) = 0;
    virtual void SetBarPosition(Bar bar, int position) = 0;
};

}  // namespace nivra
