// Pages on disk: reading a page file through the platform's file services and the file://
// address a browser would give it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "scan/HtmlPage.h"

namespace scan {

// The whole content of the file. Raises EScanError naming the file when it is missing,
// unreadable or larger than kMaxPageBytes.
std::string ReadPageFile(platform::FileSystem& fs, const std::string& path);

// The file:// address of an absolute path, with the bytes that cannot stand in an address
// percent-encoded.
std::string FileUrlFromPath(std::string_view absolutePath);

// Reads, decodes and parses a page file. The page address is address when given, else the
// file's file:// address. Raises EScanError naming the file on any failure.
std::shared_ptr<THtmlPage> LoadHtmlFile(platform::FileSystem& fs, const std::string& path,
                                        const std::optional<std::string>& address = {});

}  // namespace scan
