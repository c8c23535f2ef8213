#pragma once
// The class library's exception family: every failure meant for the user is an
// Exception whose message is the Spanish text to show.
#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    void SetMessage(std::string m) { message_ = std::move(m); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define PLANORA_EXCEPTION(Name, Base) \
    class Name : public Base {        \
    public:                           \
        using Base::Base;             \
    }

PLANORA_EXCEPTION(EConvertError, Exception);
PLANORA_EXCEPTION(EListError, Exception);
PLANORA_EXCEPTION(EStringListError, Exception);
PLANORA_EXCEPTION(ERangeError, Exception);
PLANORA_EXCEPTION(EInOutError, Exception);
PLANORA_EXCEPTION(EFileStreamError, Exception);
PLANORA_EXCEPTION(EFCreateError, EFileStreamError);
PLANORA_EXCEPTION(EFOpenError, EFileStreamError);
PLANORA_EXCEPTION(EIniFileException, Exception);
PLANORA_EXCEPTION(EAbort, Exception);
// An automation call that failed (the workbook reader raises it where Excel would).
PLANORA_EXCEPTION(EOleException, Exception);

// A failed operating-system call, with the system's error code and message.
class EOSError : public Exception {
public:
    EOSError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// The system's text for an errno value, in Spanish for the usual ones.
std::string SysErrorMessage(int errorCode);
// Raises EOSError for errno, with the system's message and the name of what failed.
[[noreturn]] void RaiseLastOSError(int errorCode, const std::string& what = {});

// A failure of the update service's connection or of a network transfer: the
// message is the Spanish text to show, the code the transfer library's error
// number or the HTTP status.
class TDBXError : public Exception {
public:
    TDBXError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// An operation called on an object that is not ready for it.
PLANORA_EXCEPTION(EInvalidOperation, Exception);
