// Folder names as this platform writes them: the separator between folder names, the folder
// under which the collection's default categories keep their movies, and creating a folder
// with its missing parents. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The separator this platform puts between folder names ('\\' on Windows, '/' elsewhere).
char PathDelimiter();

// The folder the default categories of a new collection database point into, ending with the
// separator: "c:\my flashes\" on Windows; "$HOME/My Flashes/" elsewhere (the user database's
// home folder when HOME is unset or empty).
std::string DefaultFlashesFolder();

// True when path is not empty and ends with the separator.
bool EndsWithPathDelimiter(std::string_view path);

// Creates the folder path and every missing parent. True when the folder exists afterwards;
// false when the system refused (no right, a file in the way, an invalid name). Raises EOSError
// only when the request itself is malformed (an empty path). A path without a root is taken
// relative to the process's current folder.
bool ForceDirectories(const std::string& path);

}  // namespace platform
