// The movie address list.
#include "scan/FlashUrls.h"

namespace scan {

// Keeps addresses as given in items_, repeats included, and their case keys in index_; Contains
// looks only at the keys, so both must change together.
TFlashUrls::TFlashUrls(const platform::Collation& collation) : collation_(&collation) {}

TFlashUrls::TFlashUrls(const TFlashUrls& other) = default;
TFlashUrls& TFlashUrls::operator=(const TFlashUrls& other) = default;

bool TFlashUrls::Contains(std::string_view url) const {
  return index_.find(collation_->CaseKey(url)) != index_.end();
}

void TFlashUrls::Add(std::string url) {
  // The key is taken before url is moved from.
  index_.insert(collation_->CaseKey(url));
  items_.push_back(std::move(url));
}

void TFlashUrls::Clear() {
  items_.clear();
  index_.clear();
}

}  // namespace scan
