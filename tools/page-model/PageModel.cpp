/*
 * Turns a page model into line-based text and parses that text back into an equal model. The
 * writer escapes the address and the movie so that neither can break a line; the reader splits off
 * lines, then words, and undoes the escapes. Both sides share one table of kind words, and every
 * parse error leaves through a single throwing helper that puts the line number in the message.
 */
#include "PageModel.h"

#include <array>
#include <cstdio>

namespace pagemodel {
namespace {

constexpr std::string_view kFirstLine = "moviro-page-model 1";

// Indexed by TEntryKind in both directions, so the order must match the enum.
constexpr std::array<std::string_view, 4> kKindNames = {"element", "object", "control", "flash"};

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped; they
    // pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

[[noreturn]] void Fail(size_t line, std::string_view what) {
  throw EPageModelError("page model line " + std::to_string(line) + ": " + std::string(what));
}

std::string Unescape(std::string_view text, size_t line) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" at the end gives -1 and fails, while "%41" gives
    // 4 * 16 + 1 = 65, 'A'.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) Fail(line, "bad escape");
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string WritePageModel(const TPageModel& model) {
  std::string out(kFirstLine);
  out += "\nlocation " + Escape(model.Location) + "\n";
  for (const TPageEntry& entry : model.Entries) {
    out += kKindNames[static_cast<size_t>(entry.Kind)];
    out += ' ';
    out += entry.Tag;
    // The blank is written even for an empty movie; the tag goes out unescaped, so it must hold no
    // blank or line break.
    if (entry.Kind == TEntryKind::kFlash) out += ' ' + Escape(entry.Movie);
    out += '\n';
  }
  return out;
}

TPageModel ReadPageModel(std::string_view text) {
  TPageModel model;
  size_t number = 0;
  bool located = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Accepts CRLF files without losing data, since a CR within a value is written as %0D.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (number == 1) {
      if (line != kFirstLine) Fail(number, "not a page model");
      continue;
    }
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (word == "location") {
      model.Location = Unescape(rest, number);
      located = true;
      continue;
    }
    TPageEntry entry;
    size_t kind = 0;
    while (kind < kKindNames.size() && kKindNames[kind] != word) ++kind;
    if (kind == kKindNames.size()) Fail(number, "unknown entry");
    entry.Kind = static_cast<TEntryKind>(kind);
    // Only the first blank splits, so "flash object a b.swf" gives the tag "object" and the movie
    // "a b.swf".
    const size_t tagEnd = rest.find(' ');
    entry.Tag = std::string(rest.substr(0, tagEnd));
    if (entry.Tag.empty()) Fail(number, "no tag");
    if (entry.Kind == TEntryKind::kFlash) {
      entry.Movie = tagEnd == std::string_view::npos ? std::string()
                                                     : Unescape(rest.substr(tagEnd + 1), number);
    } else if (tagEnd != std::string_view::npos) {
      Fail(number, "a tag with a blank");
    }
    model.Entries.push_back(std::move(entry));
  }
  // Empty input never enters the loop, so the first-line check there has not run.
  if (number == 0) Fail(1, "not a page model");
  if (!located) Fail(number, "no location");
  return model;
}

}  // namespace pagemodel
