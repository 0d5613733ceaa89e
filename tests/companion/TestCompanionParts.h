// The pieces both stand-ins of the companion application share (the POSIX one of the Linux
// tests and moviro.exe of the Windows tests): the log, the hex form of a record's bytes, the
// fields of a request, and the category change it may be asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace companion {

// Bytes as lower-case hex, "-" for none.
std::string Hex(const std::uint8_t* bytes, std::size_t size);

class TestLog {
 public:
  explicit TestLog(std::string path) : path_(std::move(path)) {}
  // Each line is appended and closed at once, so a reader sees it whole.
  void Line(const std::string& text);

 private:
  std::string path_;
};

std::vector<std::string> SplitTabs(const std::string& text);

// Changes the category table of folder + "moviro.dat" the way the companion application does:
// through a table of its own on the shared file, under the file lock (see kCategoryCommand for
// the fields). Logs the outcome; returns the window class to notify. Raises on a bad request.
std::string RunCategoryCommand(const std::string& folder, const std::vector<std::string>& f,
                               TestLog& log);

}  // namespace companion
