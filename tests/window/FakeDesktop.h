// A desktop that records what the window asks of it, for tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "window/WindowServices.h"

namespace window::test {

// Replaces the desktop and the companion program in tests with objects that record calls instead
// of acting on them. FakeDesktop appends to public vectors and answers from values the test sets
// beforehand; FakeCompanion flattens each request into one SentRecord per URL. Tests run a command
// and then compare these vectors, whose order is the order of the calls.
class FakeDesktop : public IDesktop {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  // The second argument is dropped, so a test can check the question but not that argument. The
  // answer is false unless the test sets ConfirmAnswer first.
  bool Confirm(const std::string& text, const std::string&) override {
    Questions.push_back(text);
    return ConfirmAnswer;
  }
  void SetClipboardText(const std::string& text) override { Clipboard.push_back(text); }
  void OpenUrl(const std::string& url) override { OpenedUrls.push_back(url); }
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    // The arguments stay a separate list, so a test can see where one argument ends and the next
    // begins.
    Started.emplace_back(program, args);
  }
  std::string BrowseForFolder(const std::string& title, const std::string&,
                              const std::string&) override {
    BrowseTitles.push_back(title);
    return BrowseAnswer;
  }
  bool ProgramExists(const std::string& program) const override {
    for (const std::string& p : Programs)
      if (p == program) return true;
    return false;
  }

  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  std::vector<std::string> Questions;
  bool ConfirmAnswer = false;
  std::vector<std::string> Clipboard;
  std::vector<std::string> OpenedUrls;
  std::vector<std::pair<std::string, std::vector<std::string>>> Started;
  std::vector<std::string> BrowseTitles;
  std::string BrowseAnswer;
  std::vector<std::string> Programs{"iexplore.exe"};  // what ProgramExists finds
};

struct SentRecord {
  std::string Url;
  std::int32_t CategoryId;
  // Lets EXPECT_EQ compare whole vectors of records; the stream operator below makes a mismatch
  // readable.
  bool operator==(const SentRecord&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const SentRecord& r) {
    return out << "{" << r.Url << ", " << r.CategoryId << "}";
  }
};

class FakeCompanion : public ICompanionPort {
 public:
  void SendAddDownloads(const std::vector<std::string>& urls, std::int32_t categoryId) override {
    for (const std::string& url : urls) Sent.push_back({url, categoryId});
  }
  std::vector<SentRecord> Sent;
};

}  // namespace window::test
