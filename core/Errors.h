#pragma once
// The errors a rule of the program can raise. Each carries the one message the user
// sees, in French and UTF-8; the error box decides how it is shown (full stop, caption).
// Raising is the rule's business, catching is only the error boundary's.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    // The whole message: what() stops at a NUL, and messages quote field texts, which may
    // hold one.
    const std::string& GetMessage() const noexcept { return Message; }

private:
    std::string Message;
};

// The message of the exception being handled, for use inside a catch block: an
// Exception's own message, what() of any other standard exception, and an empty text for
// anything else. Every error boundary reports through it.
std::string CurrentExceptionMessage() noexcept;

// A field text that holds no integer (see FieldText.h).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// 0/0, or a percentage that leaves the 64-bit range.
class EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception(DefaultMessage) {}
    static constexpr const char* DefaultMessage = "Opération en virgule flottante incorrecte";
};

// A non-zero power divided by a largest power of zero.
class EZeroDivide : public Exception {
public:
    EZeroDivide() : Exception(DefaultMessage) {}
    static constexpr const char* DefaultMessage = "Division par zéro en virgule flottante";
};
