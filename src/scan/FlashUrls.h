// The ordered list of movie addresses of one call, with a membership test that ignores
// letter case the way the user's locale does. Not thread-safe; used from the caller's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Collation.h"

namespace scan {

class TFlashUrls {
 public:
  // Compares with the given collation, which must outlive the list.
  explicit TFlashUrls(const platform::Collation& collation);
  TFlashUrls(const TFlashUrls& other);
  TFlashUrls& operator=(const TFlashUrls& other);

  // True when an entry equals url without regard to letter case (in the locale's case rules;
  // nothing but letter case is ignored).
  bool Contains(std::string_view url) const;
  // Appends url at the end, also when an equal entry exists.
  void Add(std::string url);
  void Clear();

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::string& operator[](size_t index) const { return items_[index]; }
  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }
  const std::vector<std::string>& Items() const { return items_; }

 private:
  const platform::Collation* collation_;
  std::vector<std::string> items_;
  // The case keys of the entries, so that a membership test costs O(log n) comparisons on
  // pages with many movies.
  std::set<std::string, std::less<>> index_;
};

}  // namespace scan
