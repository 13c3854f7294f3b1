// The main program's entry: the single-instance guard and the forms.
#pragma once

#include "AboutForm.h"
#include "MainForm.h"
#include "SettingsForm.h"

#include <memory>
#include <string_view>

namespace marksmith {

// The three forms, created in their order and destroyed in the reverse one,
// so that the main form's exit sequence runs last.
class Forms {
public:
    Forms();
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

private:
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TfrmAbout> about_;
    std::unique_ptr<TfrmSettings> settings_;
};

// Runs the program and returns its exit code.
int MarksmithMain(std::wstring_view commandLine);

}  // namespace marksmith
