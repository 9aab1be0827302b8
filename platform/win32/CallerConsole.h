// The line a command line switch answers with, for whoever started this
// GUI program, and the arguments it was started with.
#pragma once

#include <string>
#include <vector>

namespace pelnora::win32 {

// Into the standard output when it was redirected to a file or a pipe
// (UTF-8), else into the console of the process that started this one
// (AttachConsole(ATTACH_PARENT_PROCESS)); nowhere when there is none. Never
// a window of its own.
void WriteLineForCaller(const std::wstring& line);

// The arguments after the program's name (CommandLineToArgvW).
std::vector<std::wstring> CommandLineArguments();

}  // namespace pelnora::win32
