// Errors with a message, thrown by our own code.
//
// Not the standard library's exception classes: they keep their message in a
// shared string of the library's old ABI, and throwing one links that whole
// string implementation, and the new one beside it, into each Windows
// program (some 50 KB). These keep their message in a std::string.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace marksmith {

class MessageError : public std::exception {
public:
    explicit MessageError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// An argument a function of core/ cannot take.
class InvalidArgument : public MessageError {
public:
    using MessageError::MessageError;
};

}  // namespace marksmith
