#pragma once

#include <string>

namespace nivra {

// The application object: title, message loop and the end request.
class Application {
public:
    virtual ~Application() = default;

    // Also initialises COM for the main thread (single-threaded apartment).
    virtual void Initialize() = 0;
    // UTF-8; the caption of every message box from now on.
    virtual void SetTitle(const std::string& title) = 0;
    // Runs the message loop until the end has been asked for.
    virtual void Run() = 0;
    // Asks the application to end. It takes effect when the message loop
    // runs, so a box shown after the request still waits for the user.
    virtual void RequestEnd() = 0;
    // Handles the window messages that are waiting, then returns.
    virtual void ProcessMessages() = 0;
    // The screen cursor over all the application's windows: hourglass or default.
    virtual void SetBusyCursor(bool busy) = 0;
};

// Modal message boxes; every text is UTF-8.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // OK button, no icon, the application title as caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // The report of an error: its text, a stop icon, OK, the application title.
    virtual void ShowErrorReport(const std::string& text) = 0;
    // A question with the buttons "&Yes" and "&No", Yes the default: no icon,
    // the application title as caption, centred. Esc and closing the box answer No.
    virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace nivra
