// An error the programs report in their error box (tk::Application::
// HandleException), with its message as UTF-8.
//
// Not std::runtime_error: the standard library's exceptions keep their message
// in a shared string of the library's old ABI, and throwing one links that
// whole string implementation, and the new one beside it, into each program
// (some 50 KB). This one keeps its message in a std::string.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tk {

class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace tk
