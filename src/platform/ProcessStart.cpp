// Splitting a command line into program and arguments, and the recording
// starter double.
#include "platform/ProcessStart.h"

namespace platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits arguments the way the started program's start-up code would: blanks
// separate, double quotes group, 2n backslashes before a quote give n and
// the quote counts, 2n+1 give n and a literal quote.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '\\') {
        size_t count = 0;
        while (i < text.size() && text[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < text.size() && text[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
      } else if (text[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg += text[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// The path that names `candidate`, through PATH when it holds no '/'.
bool Locate(const std::string& candidate, const std::string& searchPath,
            const std::function<bool(const std::string&)>& fileExists, std::string& found) {
  if (candidate.empty()) return false;
  if (candidate.find('/') != std::string::npos) {
    if (!fileExists(candidate)) return false;
    found = candidate;
    return true;
  }
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    // An empty entry means the current folder.
    std::string path = end > start ? searchPath.substr(start, end - start) : std::string(".");
    path += '/';
    path += candidate;
    if (fileExists(path)) {
      found = path;
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

bool ResolveCommandLine(const std::string& commandLine, const std::string& searchPath,
                        const std::function<bool(const std::string&)>& fileExists,
                        CommandLine& result) {
  size_t begin = 0;
  while (begin < commandLine.size() && IsBlank(commandLine[begin])) ++begin;
  if (begin >= commandLine.size()) return false;
  if (commandLine[begin] == '"') {
    size_t close = commandLine.find('"', begin + 1);
    if (close == std::string::npos) close = commandLine.size();
    if (!Locate(commandLine.substr(begin + 1, close - begin - 1), searchPath, fileExists,
                result.Program)) {
      return false;
    }
    result.Arguments =
        SplitArguments(close < commandLine.size() ? commandLine.substr(close + 1) : "");
    return true;
  }
  // An unquoted program path may hold blanks: try each blank-separated
  // prefix, shortest first.
  size_t pos = begin;
  while (pos <= commandLine.size()) {
    size_t blank = pos;
    while (blank < commandLine.size() && !IsBlank(commandLine[blank])) ++blank;
    std::string prefix = commandLine.substr(begin, blank - begin);
    if (Locate(prefix, searchPath, fileExists, result.Program)) {
      result.Arguments = SplitArguments(commandLine.substr(blank));
      return true;
    }
    if (blank >= commandLine.size()) break;
    pos = blank;
    while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
    if (pos >= commandLine.size()) break;
  }
  return false;
}

}  // namespace platform
