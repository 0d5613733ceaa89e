/* A page as the browser hands it to a page script, for the module's tests under Wine, which
   has no HTML engine: an IHTMLDocument2 with its location and its element collection, in
   which each movie is an object element whose control is a Flash player with that movie, and
   one more element is a plain one. Written in C over the interface tables of <mshtml.h>, so
   each method sits in its real slot. Single-threaded. */
#pragma once

#include <ole2.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new page with one reference held by the caller; location and movies are copied. */
IDispatch* CreateTestPage(const wchar_t* location, const wchar_t* const* movies, int count);

#ifdef __cplusplus
}
#endif
