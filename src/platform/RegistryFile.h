// The registry's text form: a REGEDIT4 file with one [ROOT\key] section per
// key and "name"=value lines (strings, dword:, hex: and hex(2): values).
#pragma once

#include <string>
#include <string_view>

#include "platform/RegistryTree.h"

namespace platform {

// Parses REGEDIT4 text. `fileName` only names the source in errors, which are
// ERegistryException(BadFile) with the text "<fileName>:<line>: <problem>".
RegistryTree ParseRegistryFile(std::string_view text, const std::string& fileName);

// Writes the tree as REGEDIT4 text that ParseRegistryFile reads back equal.
std::string FormatRegistryFile(const RegistryTree& tree);

}  // namespace platform
