// The parsed document model of a page as a small text file, so that a program without an HTML
// parser (the Windows test document server) can offer the same elements the parser found:
//   moviro-page-model 1
//   location <page address>
//   element <tag>          an element that is not an object element
//   object <tag>           an object element hosting no control
//   control <tag>          an object element hosting a control that is not a Flash player
//   flash <tag> <movie>    an object element hosting a Flash player with this movie
// one entry per element in document order. Texts are UTF-8; '%', control characters and DEL
// in the address and the movie are written as %XX. Tags are lower case, without blanks.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pagemodel {

enum class TEntryKind { kElement, kObject, kOtherControl, kFlash };

struct TPageEntry {
  TEntryKind Kind = TEntryKind::kElement;
  std::string Tag;
  std::string Movie;  // kFlash only

  bool operator==(const TPageEntry&) const = default;
};

struct TPageModel {
  std::string Location;
  std::vector<TPageEntry> Entries;

  bool operator==(const TPageModel&) const = default;
};

// A model file that does not read; the message names the line.
class EPageModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string WritePageModel(const TPageModel& model);
// Raises EPageModelError for a wrong first line, an unknown entry, a tag with a blank or a bad
// %XX escape.
TPageModel ReadPageModel(std::string_view text);

}  // namespace pagemodel
