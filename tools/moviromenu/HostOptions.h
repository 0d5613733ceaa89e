// The command line of the host program.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// How scannew's first argument is passed: the movies as an array, or something that is no
// array (to see the method refuse it).
enum class UrlsKind { kArray, kString, kNumber, kObject };

struct HostOptions {
  std::string Command;             // "open", "register", "unregister" or "help"
  std::vector<std::string> Pages;  // called in turn on the same object
  std::string Url;                 // page address; "" gives the file:// address of the page
  std::string Method = "dealdoc";
  std::vector<std::string> Movies;
  UrlsKind Urls = UrlsKind::kArray;
  std::string Tick;
  bool Save = false;
  std::string Screenshot;
  std::string Category;        // select the node carrying this id before Save
  std::string AddCategory;     // add a category of this name through the editor
  std::string CategoryFolder;  // its folder, as if browsed
  std::string DeleteCategory;  // delete the node carrying this id, answering Yes
  std::string Module;  // "" = the module registered for the class (open) or built with the host
};

class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises EUsage with a one-line reason for anything it does not understand.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace host
