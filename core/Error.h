// An argument a function of core/ cannot take.
//
// Not std::invalid_argument: the standard library's exceptions keep their
// message in a shared string of the library's old ABI, and throwing one links
// that whole string implementation, and the new one beside it, into each
// Windows program (some 50 KB). This one keeps its message in a std::string.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace marksmith {

class InvalidArgument : public std::exception {
public:
    explicit InvalidArgument(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace marksmith
