// Starting a program from a command line without a shell, detached from the
// caller.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// A command line split into the program to run and its arguments.
struct CommandLine {
  std::string Program;  // the path of an existing file
  std::vector<std::string> Arguments;
};

// Finds the program of a command line: a leading quoted part is the program;
// otherwise the shortest blank-separated prefix that names an existing file
// (as a path when it holds a '/', else through `searchPath`, the PATH folders)
// is the program. The rest is split into arguments at blanks, with double
// quotes grouping and backslashes escaping quotes. False when no prefix names
// a file. `fileExists` is asked for each candidate path.
bool ResolveCommandLine(const std::string& commandLine, const std::string& searchPath,
                        const std::function<bool(const std::string&)>& fileExists,
                        CommandLine& result);

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;

  // Starts the command line and returns without waiting for the program;
  // true when a program was found and started. `showCmd` (SW_SHOW, ...) is a
  // hint for the started program's window. Never throws for a bad command line.
  virtual bool WinExec(const std::string& commandLine, int showCmd) = 0;
};

}  // namespace platform
