// The errors that the settings file raises. Every what() is UTF-8 text
// meant for the standard error box.
#pragma once

#include <stdexcept>
#include <string>

namespace pelnora::settings {

class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value text that its reader cannot convert; the message quotes the text.
class EConvertError : public ESettingsError {
public:
    using ESettingsError::ESettingsError;
};

// An index outside a list of child nodes.
class EListError : public ESettingsError {
public:
    using ESettingsError::ESettingsError;
};

// The document refuses an operation (a missing node, an invalid name, an
// element that holds no single text node).
class EXMLDocError : public ESettingsError {
public:
    using ESettingsError::ESettingsError;
};

// A settings file that is not well-formed XML.
class EDOMParseError : public EXMLDocError {
public:
    EDOMParseError(const std::string& message, std::string reason, int line, std::string srcText)
        : EXMLDocError(message),
          reason_(std::move(reason)),
          line_(line),
          srcText_(std::move(srcText)) {}
    const std::string& Reason() const { return reason_; }
    // 1-based line of the fault.
    int Line() const { return line_; }
    // The first 40 characters of that line.
    const std::string& SrcText() const { return srcText_; }

private:
    std::string reason_;
    int line_;
    std::string srcText_;
};

// The settings file cannot be read or written.
class EFileError : public ESettingsError {
public:
    using ESettingsError::ESettingsError;
};

// A system service failed (environment expansion).
class EOSError : public ESettingsError {
public:
    using ESettingsError::ESettingsError;
};

}  // namespace pelnora::settings
