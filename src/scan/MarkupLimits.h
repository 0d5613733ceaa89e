// Bounds on what a page may ask of the HTML parser. Its cost grows with the nesting depth
// times the number of tags, and with the square of the attributes of one tag, so a hostile
// page could make a parse run for hours. LimitMarkup finds such pages with a light tag scan
// and removes what lies beyond the bounds (much like browsers that stop nesting at a fixed
// depth): start tags past the depth bound lose their tag (their content stays, one level up)
// together with their end tag, and attributes past the per-tag bound are dropped. Object
// and param elements keep their tags unless objects themselves nest past the bound, so the
// movies of an ordinary page are never lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scan {

struct TMarkupLimits {
  size_t maxDepth = 512;
  size_t maxAttributes = 256;
};

// Writes the bounded text to out and returns true when html exceeds a bound; returns false
// (out untouched) when html is within the bounds and can be parsed as it is.
bool LimitMarkup(std::string_view html, const TMarkupLimits& limits, std::string& out);

}  // namespace scan
