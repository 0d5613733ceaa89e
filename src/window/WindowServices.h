// Services the Flash list window needs from its surroundings, injected so that
// tests see every dialog, clipboard write and program start without a desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace window {

// Message boxes, the clipboard, the desktop URL handler and program starts.
class IDesktop {
 public:
  virtual ~IDesktop() = default;
  // Shows text in a message box with one OK button and returns once it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same with the error icon: how a failed window command is reported.
  virtual void ShowError(const std::string& text) = 0;
  // Asks a Yes/No question; true for Yes.
  virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // Hands url to the desktop's default handler; failures are ignored.
  virtual void OpenUrl(const std::string& url) = 0;
  // Starts program (looked up in PATH) with args, without a shell; failures are ignored.
  virtual void StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Lets the user pick a folder in the desktop's folder chooser titled title, starting in
  // initial (root and initial may be empty); the folder's path, "" when cancelled.
  virtual std::string BrowseForFolder(const std::string& title, const std::string& root,
                                      const std::string& initial) = 0;
  // True when program is found on the PATH.
  virtual bool ProgramExists(const std::string& program) const = 0;
};

// The companion application's receiving side of the add-download records.
class ICompanionPort {
 public:
  virtual ~ICompanionPort() = default;
  // Hands the movies over in order, each with the category; one Save.
  virtual void SendAddDownloads(const std::vector<std::string>& urls, std::int32_t categoryId) = 0;
};

}  // namespace window
