// Reading and writing the REGEDIT4 text of the registry.
#include "platform/RegistryFile.h"

#include <algorithm>
#include <cstdio>

#include "base/Coding.h"
#include "base/Text.h"
#include "platform/Messages.h"
#include "platform/UnicodeText.h"

namespace platform {
namespace {

// Converts between registry text and a RegistryTree. Parsing first joins physical lines into
// logical ones, then walks them in order: the header, then key lines, each setting the root and
// path that the following value lines go into. ParseData picks the value type from the text after
// '=', and Fail ends the parse at the first problem, so no partial tree is returned. Formatting
// goes the other way and writes the forms that the parser reads, so a change to quoting, hex lists
// or line continuation must be made on both sides.
constexpr std::string_view kHeader = "REGEDIT4";

// Gives messages such as "user.reg:7: bad dword value". It never returns, and callers rely on that
// to go on without a check.
[[noreturn]] void Fail(const std::string& fileName, int line, const std::string& problem) {
  throw ERegistryException(RegistryErrorKind::BadFile,
                           fileName + ":" + std::to_string(line) + ": " + problem);
}

// Carriage returns are dropped only at the end, which lets files with CRLF line ends parse. The
// result is a view into the caller's text and lives no longer than that.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return base::StartsWithIgnoringAsciiCase(text, prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// UTF-8 to UTF-16LE code units; each byte of a malformed sequence becomes U+FFFD.
std::vector<uint8_t> Utf8ToUtf16Le(std::string_view text) {
  // The low byte goes first: U+20AC becomes AC 20. No terminating NUL is added; the formatter
  // appends it.
  std::vector<uint8_t> out;
  for (const char16_t unit : Utf8ToUtf16(text)) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

// UTF-16LE, without its terminating NUL, to UTF-8; false for an odd byte
// count or an unpaired surrogate.
bool Utf16LeToUtf8(std::vector<uint8_t> bytes, std::string& out) {
  if (bytes.size() % 2) return false;
  // At most one NUL unit is removed, matching the one the formatter adds, so a text that itself
  // ends in NUL keeps it. For example 41 00 00 00 becomes 41 00, which is "A".
  if (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0) {
    bytes.resize(bytes.size() - 2);
  }
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return Utf16ToUtf8(units, out);
}

// Parses a quoted string at the start of `text` (which starts with '"');
// returns the rest after the closing quote.
bool ParseQuoted(std::string_view text, std::string& value, std::string_view& rest) {
  value.clear();
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 >= text.size()) return false;
      char next = text[++i];
      // Only a backslash and a quote may be escaped, the two characters that Quote escapes. On
      // failure `rest` is left untouched and `value` may hold part of the text.
      if (next != '\\' && next != '"') return false;
      value += next;
    } else if (c == '"') {
      rest = text.substr(i + 1);
      return true;
    } else {
      value += c;
    }
  }
  return false;
}

// Reads comma-separated bytes of one or two hex digits: "0a, 5" gives 10 and 5. Empty text is a
// valid empty list, but an empty item, as after a trailing comma, is an error.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  text = TrimBlanks(text);
  if (text.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view item =
        TrimBlanks(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (item.size() != 2 && item.size() != 1) return false;
    int value = 0;
    for (char c : item) {
      int d = HexDigit(c);
      if (d < 0) return false;
      value = value * 16 + d;
    }
    bytes.push_back(static_cast<uint8_t>(value));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// Tries the quoted form, then "dword:", then the hex forms; the prefixes are matched without
// regard to ASCII case.
RegistryValue ParseData(std::string_view data, const std::string& fileName, int line) {
  data = TrimBlanks(data);
  if (!data.empty() && data.front() == '"') {
    std::string text;
    std::string_view rest;
    if (!ParseQuoted(data, text, rest))
      Fail(fileName, line, std::string(registry_file::kUnterminatedString));
    if (!TrimBlanks(rest).empty())
      Fail(fileName, line, std::string(registry_file::kTextAfterQuote));
    return RegistryValue::String(std::move(text));
  }
  if (StartsWithNoCase(data, "dword:")) {
    std::string_view digits = TrimBlanks(data.substr(6));
    // Eight hex digits fill 32 bits exactly, so the sum below cannot overflow. Fewer are accepted:
    // "dword:1f" gives 1 * 16 + 15 = 31.
    if (digits.empty() || digits.size() > 8)
      Fail(fileName, line, std::string(registry_file::kBadDword));
    uint32_t number = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) Fail(fileName, line, std::string(registry_file::kBadDword));
      number = number * 16 + static_cast<uint32_t>(d);
    }
    return RegistryValue::Integer(number);
  }
  // Plain "hex:" keeps this type and so means the same as "hex(3):".
  int type = 3;
  std::string_view hex;
  if (StartsWithNoCase(data, "hex:")) {
    hex = data.substr(4);
  } else if (StartsWithNoCase(data, "hex(")) {
    size_t close = data.find("):");
    if (close == std::string_view::npos)
      Fail(fileName, line, std::string(registry_file::kBadHexValue));
    // In "hex(2):41,00" the ")" is at 5, so the type is the one character at 4 and the bytes start
    // at 7.
    std::string_view number = data.substr(4, close - 4);
    if (number.size() != 1 || HexDigit(number[0]) < 0) {
      Fail(fileName, line, base::FormatText(registry_file::kUnsupportedHexType, {number}));
    }
    type = HexDigit(number[0]);
    hex = data.substr(close + 2);
  } else {
    Fail(fileName, line, std::string(registry_file::kUnsupportedValue));
  }
  std::vector<uint8_t> bytes;
  if (!ParseHexBytes(hex, bytes)) Fail(fileName, line, std::string(registry_file::kBadHexBytes));
  switch (type) {
    case 3:
      return RegistryValue::Binary(std::move(bytes));
    case 1:
    case 2: {
      std::string text;
      if (!Utf16LeToUtf8(bytes, text))
        Fail(fileName, line, std::string(registry_file::kBadUtf16String));
      return type == 1 ? RegistryValue::String(std::move(text))
                       : RegistryValue::ExpandString(std::move(text));
    }
    case 4:
      // The decoder gets only a pointer, so the length has to be checked before it reads four
      // bytes.
      if (bytes.size() != 4) Fail(fileName, line, std::string(registry_file::kBadDword));
      return RegistryValue::Integer(base::DecodeFixed32(bytes.data()));
    default:
      Fail(fileName, line,
           base::FormatText(registry_file::kUnsupportedHexType, {std::to_string(type)}));
  }
}

// The inverse of ParseQuoted: C:\a becomes "C:\\a", quotes included.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// The prefix carries the value name and type, and its length counts towards the first line's
// width.
std::string HexList(std::string_view prefix, const std::vector<uint8_t>& bytes) {
  std::string out(prefix);
  size_t column = out.size();
  for (size_t i = 0; i < bytes.size(); ++i) {
    char item[4];
    std::snprintf(item, sizeof item, "%02x", bytes[i]);
    out += item;
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      // Breaks come only after a comma and never after the last byte, so the final line has no
      // continuation mark. A continuation line starts at column 2 and grows by 3 per byte, so it
      // breaks after 25 bytes, at column 77. The parser strips the backslash and the indent again.
      if (column > 74) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  return out;
}

// A line feed inside quotes would be taken as the end of the line when read back, so texts with
// control characters are written as hex(1). The cast matters where char is signed: UTF-8 bytes
// from 80 hex up would otherwise be negative and count as control characters.
bool NeedsHexForm(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

RegistryTree ParseRegistryFile(std::string_view text, const std::string& fileName) {
  RegistryTree tree;
  // A UTF-8 byte order mark would otherwise become part of the first line and spoil the header
  // comparison.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Split into logical lines: a line ending in a backslash goes on in the next.
  struct Logical {
    // The first physical line of a joined one, which is the line that errors name.
    int number;
    std::string text;
  };
  std::vector<Logical> lines;
  int number = 0;
  bool continuing = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    // A key line is never continued, even when it ends in a backslash. Comment lines are, so a
    // comment ending in one takes in the next line.
    bool goesOn = !raw.empty() && raw.back() == '\\' && !raw.starts_with('[');
    if (goesOn) raw.remove_suffix(1);
    if (continuing) {
      // The indent was trimmed above, so "hex:01,\" followed by "  02" joins to "hex:01,02". The
      // list cannot be empty here, because `continuing` is set only after a line was added.
      lines.back().text += raw;
    } else {
      lines.push_back({number, std::string(raw)});
    }
    continuing = goesOn;
  }

  bool sawHeader = false;
  std::optional<RootKey> root;
  std::string keyPath;
  for (const Logical& logical : lines) {
    std::string_view line = logical.text;
    if (line.empty() || line.front() == ';') continue;
    if (!sawHeader) {
      // Blank lines and comments may come before the header, but the header itself must match
      // exactly, case included.
      if (line != kHeader)
        Fail(fileName, logical.number, std::string(registry_file::kMissingHeader));
      sawHeader = true;
      continue;
    }
    if (line.front() == '[') {
      // This also rejects a lone "[", so the name's length, size minus 2, cannot wrap below zero.
      if (line.back() != ']')
        Fail(fileName, logical.number, std::string(registry_file::kUnterminatedKeyName));
      std::string_view name = line.substr(1, line.size() - 2);
      if (!name.empty() && name.front() == '-') {
        Fail(fileName, logical.number, std::string(registry_file::kKeyDeletionUnsupported));
      }
      size_t slash = name.find('\\');
      // For [R\A\B] the root name is R and the path A\B. Without a backslash the whole name is the
      // root and the path is empty.
      root = RootKeyFromName(name.substr(0, slash));
      if (!root) Fail(fileName, logical.number, std::string(registry_file::kUnknownRootKey));
      keyPath = slash == std::string_view::npos ? "" : std::string(name.substr(slash + 1));
      try {
        tree.CreateKey(*root, keyPath);
      } catch (const ERegistryException& e) {
        // The tree knows nothing of files, so its error is thrown again with the file and line in
        // front.
        Fail(fileName, logical.number, e.what());
      }
      continue;
    }
    if (!root) Fail(fileName, logical.number, std::string(registry_file::kValueOutsideKey));
    // Stays empty for '@', so the unnamed value is stored under the empty name; the formatter
    // turns that name back into '@'.
    std::string valueName;
    std::string_view rest;
    if (line.front() == '@') {
      rest = line.substr(1);
    } else if (line.front() == '"') {
      if (!ParseQuoted(line, valueName, rest)) {
        Fail(fileName, logical.number, std::string(registry_file::kUnterminatedValueName));
      }
    } else {
      Fail(fileName, logical.number, std::string(registry_file::kExpectedKeyOrValue));
    }
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '=')
      Fail(fileName, logical.number, std::string(registry_file::kExpectedEquals));
    RegistryValue value = ParseData(rest.substr(1), fileName, logical.number);
    try {
      tree.SetValue(*root, keyPath, valueName, std::move(value));
    } catch (const ERegistryException& e) {
      Fail(fileName, logical.number, e.what());
    }
  }
  // An empty text or one of blank lines only gives an empty tree. With comments but no header it
  // is an error.
  if (!sawHeader && !lines.empty()) {
    bool onlyBlank =
        std::all_of(lines.begin(), lines.end(), [](const Logical& l) { return l.text.empty(); });
    if (!onlyBlank)
      Fail(fileName, lines.front().number, std::string(registry_file::kMissingHeader));
  }
  return tree;
}

std::string FormatRegistryFile(const RegistryTree& tree) {
  std::string out(kHeader);
  out += "\n";
  for (const RegistryTree::Key* key : tree.AllKeys()) {
    out += "\n[";
    out += RootKeyName(key->Root);
    out += "\\";
    out += key->Name;
    out += "]\n";
    for (const auto& [name, value] : key->Values) {
      std::string line = name.empty() ? "@" : Quote(name);
      line += '=';
      switch (value.Type) {
        case RegistryValueType::rdString:
          // Other plain strings stay quoted, with non-ASCII characters as they are in UTF-8.
          if (NeedsHexForm(value.Text)) {
            std::vector<uint8_t> bytes = Utf8ToUtf16Le(value.Text);
            bytes.push_back(0);
            bytes.push_back(0);
            // Assigned, not appended, because HexList returns the line so far as part of its
            // result.
            line = HexList(line + "hex(1):", bytes);
          } else {
            line += Quote(value.Text);
          }
          break;
        // Expandable strings always take the hex form, since a quoted text is read back as a plain
        // string.
        case RegistryValueType::rdExpandString: {
          std::vector<uint8_t> bytes = Utf8ToUtf16Le(value.Text);
          bytes.push_back(0);
          bytes.push_back(0);
          line = HexList(line + "hex(2):", bytes);
          break;
        }
        case RegistryValueType::rdInteger: {
          char digits[16];
          // "dword:", eight digits and the NUL take 15 of the 16 bytes.
          std::snprintf(digits, sizeof digits, "dword:%08x", value.Number);
          line += digits;
          break;
        }
        case RegistryValueType::rdBinary:
          line = HexList(line + "hex:", value.Bytes);
          break;
      }
      out += line;
      out += "\n";
    }
  }
  return out;
}

}  // namespace platform
