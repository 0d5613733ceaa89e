// Page files.
#include "scan/PageFile.h"

#include <filesystem>

#include "scan/ScanError.h"

namespace scan {

std::string ReadPageFile(platform::FileSystem& fs, const std::string& path) {
  try {
    std::unique_ptr<platform::File> file =
        fs.Open(path, platform::FileAccess::kRead, platform::FileShare::kShared,
                platform::FileDisposition::kOpenExisting);
    const uint64_t size = file->Size();
    // Checked before the buffer is allocated, so an oversized file costs no memory. The error
    // raised here is not an EOSError and passes the handler below unchanged.
    if (size > kMaxPageBytes) {
      throw EScanError(
          path + ": the page is larger than " + std::to_string(kMaxPageBytes >> 20) + " MB",
          kE_OUTOFMEMORY);
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    const size_t got = file->ReadAt(0, bytes.data(), bytes.size());
    // Fewer bytes may arrive than Size announced, for instance when the file shrinks in between;
    // this cuts off the zero filler.
    bytes.resize(got);
    return bytes;
  } catch (const platform::EOSError& e) {
    const std::string message = e.what();
    throw EScanError(message.find(path) != std::string::npos ? message : path + ": " + message,
                     kE_FAIL);
  }
}

std::string FileUrlFromPath(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  if (absolutePath.empty() || absolutePath[0] != '/') url.push_back('/');  // "C:/..."
  for (const char ch : absolutePath) {
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up: 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    // "?" and "#" are left out of the set, since ResolveMovieUrl would cut the page address at
    // them.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~/!$&'()*+,;=:@").find(ch) != std::string_view::npos;
    if (plain) {
      url.push_back(ch);
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

std::shared_ptr<THtmlPage> LoadHtmlFile(platform::FileSystem& fs, const std::string& path,
                                        const std::optional<std::string>& address) {
  const std::string bytes = ReadPageFile(fs, path);
  std::string location;
  if (address) {
    location = *address;
  } else {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If no absolute path can be formed, the path is used as given.
    location = FileUrlFromPath(ec ? path : absolute.lexically_normal().generic_string());
  }
  try {
    return THtmlPage::FromBytes(bytes, std::move(location));
  } catch (const EScanError& e) {
    // Only decoding is wrapped here: errors of ReadPageFile name the file already and would
    // otherwise carry the path twice.
    throw EScanError(path + ": " + e.what(), e.HResult());  // decoding failed
  }
}

}  // namespace scan
