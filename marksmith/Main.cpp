/*
 * Creates the main form, runs the message loop, then destroys the form.
 */
#include "MainForm.h"
#include "toolkit/Application.h"

#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    tk::Application& application = tk::Application::Instance();
    auto frmMain = std::make_unique<marksmith::TfrmMain>();
    try {
        frmMain->TntFormCreate();
    } catch (const std::exception& error) {
        // The program runs on without typing support.
        application.HandleException(error);
    }
    application.Run();
    // The destructor runs the exit sequence, saving settings, unless WM_ENDSESSION already did.
    frmMain.reset();
    return 0;
}
