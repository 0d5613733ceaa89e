// Small address text functions shared by the movie scan and the Flash list window.
// Positions count bytes of the UTF-8 text and are 1-based.
#pragma once

#include <string>
#include <string_view>

namespace scan {

// The 1-based position of the last byte of text equal to ch; 0 when there is none and
// whenever text is shorter than 2 bytes.
int LastCharPos(char ch, std::string_view text);

// "http://" followed by the host part of address up to and including its first "/"
// (a "/" is added when there is none). A leading "http://" is recognised case-sensitively.
std::string SiteRoot(std::string_view address);

// The absolute address of a movie reference found on the page at pageAddress: blanks around
// the reference and its query are dropped; a reference with a scheme stays as it is; one
// starting with "//" takes the page's scheme; one starting with "/" takes the page's scheme
// and host; any other is taken relative to the page's folder (the page address without its
// query and fragment, up to its last "/"), and stays alone when the page has no folder.
std::string ResolveMovieUrl(std::string_view pageAddress, std::string_view movie);

class TUrlHelper {
 public:
  TUrlHelper() = delete;
  // Everything after the last "/" of address; the whole address when LastCharPos gives 0.
  static std::string GetFileName(std::string_view address);
};

}  // namespace scan
