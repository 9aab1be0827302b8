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
          FReason(std::move(reason)),
          FLine(line),
          FSrcText(std::move(srcText)) {}
    const std::string& Reason() const { return FReason; }
    // 1-based line of the fault.
    int Line() const { return FLine; }
    // The first 40 characters of that line.
    const std::string& SrcText() const { return FSrcText; }

private:
    std::string FReason;
    int FLine;
    std::string FSrcText;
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
