// Driving the Flash list window without a user, for scripts and tests on machines without a
// display: once the window is shown, report what it lists, tick movies, save a picture of it,
// then press Save or Close. Plain C so that a host can hand it across the module boundary.
#pragma once

extern "C" {

struct MoviroWindowScript {
  const char* Tick;        // "all", 1-based numbers "1,3", or null: tick nothing
  const char* Screenshot;  // picture file to write (PNG; a BMP on Windows), or null
  int Save;                // non-zero: press Save (Close when nothing can be saved)
  // Called once the window is shown with its status text and its movie URLs (UTF-8).
  void (*OnShown)(void* context, const char* status, const char* const* urls, int count);
  void* Context;
  // Category steps before ticking, through the tree's commands (null: none): select the node
  // carrying an id; add a category of a name below the selected node through the editor (with
  // a folder picked as if browsed, or null); delete the node carrying an id, answering Yes.
  const char* Category;
  const char* AddCategory;
  const char* CategoryFolder;
  const char* DeleteCategory;
  // Called after each category step with the step and the tree, and for each message the
  // window would have shown in a box (UTF-8); may be null.
  void (*OnReport)(void* context, const char* text);
};

// Entry point name and type of the module's export that sets the script for the windows of
// later calls (copied; null returns the window to the user).
#define MOVIRO_SET_WINDOW_SCRIPT "MoviroSetWindowScript"
typedef void (*MoviroSetWindowScriptFn)(const struct MoviroWindowScript* script);

// Entry point name and type of the module's export that names who hears, after each Save with
// ticked movies, one line on what the companion received (null: nobody).
#define MOVIRO_SET_SAVE_REPORT "MoviroSetSaveReport"
typedef void (*MoviroSaveReportFn)(void* context, const char* report);
typedef void (*MoviroSetSaveReportFn)(MoviroSaveReportFn report, void* context);
}
