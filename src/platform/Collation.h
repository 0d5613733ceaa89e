// Linguistic comparison of UTF-8 texts for a locale, the order users see in sorted lists.
// A Collation is immutable after creation; Compare may be called from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Collation {
 public:
  virtual ~Collation() = default;
  // <0, 0, >0: linguistic order of two UTF-8 texts in the collation's locale;
  // ignoreCase compares without regard to letter case (accents still count).
  // Ill-formed UTF-8 never fails: such texts fall back to byte order where needed.
  virtual int Compare(std::string_view a, std::string_view b, bool ignoreCase) const = 0;
  // The text lower-cased by the case rules of the collation's locale, so that two texts
  // differing only in letter case have the same key (and nothing else is made equal: width,
  // kana forms and invisible characters still count). Ill-formed UTF-8 has only its ASCII
  // letters lowered.
  virtual std::string CaseKey(std::string_view text) const = 0;
};

// The collation of the user's default locale (LC_ALL, LC_COLLATE, LANG; "C"/"POSIX" or unset:
// the root locale). Thread-safe, lives for the process.
const Collation& UserCollation();

// A collation for a named locale ("zh_CN", "en_US", "tr"); an unknown name gives the root order.
std::unique_ptr<Collation> MakeCollation(std::string_view localeName);

}  // namespace platform
