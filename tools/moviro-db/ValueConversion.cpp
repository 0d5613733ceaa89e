// JSON rows in and out of field values for the record commands of moviro-db.
#include "ValueConversion.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

#include "Command.h"
#include "engine/BlobStreams.h"
#include "engine/FieldBuffers.h"
#include "engine/TinyDateTime.h"
#include "platform/UnicodeText.h"

namespace moviro_db {
namespace {

// ---- The JSON reader: builds the document and knows where it is in it. ----

class RowsSax {
 public:
  explicit RowsSax(Json& root) : root_(root) {}

  // The handlers return true to keep the parser going; errors leave as EUsage exceptions, never as
  // a false return.
  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(Json::number_integer_t v) { return Value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return Value(v); }
  bool string(std::string& v) { return Value(std::move(v)); }
  bool binary(Json::binary_t&) { return Value(nullptr); }  // not in JSON text

  bool start_object(std::size_t) { return Open(Json::object(), false); }
  bool start_array(std::size_t) { return Open(Json::array(), true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  // A repeated member is refused here, because storing it would silently replace the earlier
  // value. The check comes before top.key changes, and Where gets the new name separately.
  bool key(std::string& k) {
    Frame& top = frames_.back();
    if (!top.keys.insert(k).second) throw EUsage(Where(&k) + "\"" + k + "\" given twice");
    top.key = k;
    top.inValue = true;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) {
    if (e.id == 406) {  // a number beyond the range of a double
      // Long numbers are cut to 24 characters to keep the message readable.
      const std::string shown = token.size() > 24 ? token.substr(0, 24) + "..." : token;
      throw EUsage(Where(nullptr) + "the number " + shown + " does not fit");
    }
    // The library's messages start with a bracketed exception name, which is cut off up to and
    // including "] ".
    std::string what = e.what();
    const auto close = what.find("] ");
    if (what.compare(0, 1, "[") == 0 && close != std::string::npos) what.erase(0, close + 2);
    // The bytes last read may be what is not UTF-8; they are not shown.
    const auto lastRead = what.find("; last read:");
    if (lastRead != std::string::npos) what.erase(lastRead);
    // The byte position is used only when no row can be named, for example on an error between two
    // rows.
    const std::string where = Where(nullptr);
    throw EUsage((where.empty() ? "JSON at byte " + std::to_string(position) + ": " : where) +
                 what);
  }

 private:
  // One open array or object, outermost first in frames_. The node pointers stay valid because a
  // container gets new elements only while it is the innermost one: an array can move its elements
  // on push_back, but by then the frames of those elements are popped.
  struct Frame {
    Json* node = nullptr;
    bool isArray = false;
    // Counts the element being read as well, so the current row has the number count - 1.
    int64_t count = 0;  // elements begun (arrays)
    std::string key;    // the member being read (objects)
    // True from a member's key until its value is complete, nested containers included.
    bool inValue = false;
    std::set<std::string> keys;
  };

  // Where the next value goes.
  Json* Place(Json value) {
    // With nothing open, the value is the document itself.
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& top = frames_.back();
    if (top.isArray) {
      // Counted when the element begins, so that an error inside it already names its row.
      ++top.count;
      top.node->push_back(std::move(value));
      return &top.node->back();
    }
    Json& slot = (*top.node)[top.key];
    slot = std::move(value);
    return &slot;
  }
  // Called once a value is complete. If it was a member of an object, errors up to the next key
  // name the row without a field.
  void Done() {
    if (!frames_.empty() && !frames_.back().isArray) frames_.back().inValue = false;
  }
  // A scalar is complete as soon as it is placed, whereas a container reaches Done through Close.
  bool Value(Json value) {
    Place(std::move(value));
    Done();
    return true;
  }
  // Places the empty container first and fills it in the tree through the new frame's node, so
  // nothing is copied when it closes.
  bool Open(Json value, bool isArray) {
    Json* node = Place(std::move(value));
    Frame frame;
    frame.node = node;
    frame.isArray = isArray;
    frames_.push_back(std::move(frame));
    return true;
  }
  // The frame is popped first, so that Done marks the member in the parent as finished and not one
  // in the closed container.
  bool Close() {
    frames_.pop_back();
    Done();
    return true;
  }

  // "row N: field "NAME": " inside a row, "row N: " between its members, else
  // empty. A row array is the document or a member of the top-level object.
  std::string Where(const std::string* newKey) const {
    // Index of the frame that holds the row array: 0 when the document is the array, 1 when it is
    // a member of the top-level object.
    size_t rows = 0;
    if (frames_.empty()) return {};
    if (!frames_[0].isArray) {
      if (frames_.size() < 2 || !frames_[1].isArray) return {};
      rows = 1;
    }
    const Frame& r = frames_[rows];
    // No row has begun, or none is open at the moment.
    if (r.count == 0 || frames_.size() == rows + 1) return {};
    std::string where = "row " + std::to_string(r.count - 1) + ": ";
    const Frame& row = frames_[rows + 1];
    if (row.isArray) return where;
    // A repeated key of the row itself reads: row 2: field "a" given twice. One deeper down, as in
    // a hex object, falls through and reads: row 2: field "a": "hex" given twice.
    if (newKey != nullptr && frames_.size() == rows + 2) return where + "field ";
    if (row.inValue) where += "field \"" + row.key + "\": ";
    return where;
  }

  Json& root_;
  std::vector<Frame> frames_;
};

// ---- Base64 and hex for bytes. ----

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Turns three bytes into four characters of six bits each and pads the last group with "=". The
// single byte 255 gives the six-bit values 63 and 48, hence "/w==".
void AppendBase64(const uint8_t* bytes, size_t size, std::string& out) {
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for sizes below 2.
  for (; i + 2 < size; i += 3) {
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    const char quad[4] = {kB64[(v >> 18) & 63], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63],
                          kB64[v & 63]};
    out.append(quad, 4);
  }
  // One or two bytes are left. The missing ones count as zero bits, and the third character is "="
  // if there was just one byte.
  if (i < size) {
    uint32_t v = bytes[i] << 16;
    if (i + 1 < size) v |= bytes[i + 1] << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < size ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

// Decodes base64 with or without its "=" padding; whitespace is skipped.
// False for anything else, including bits left over in the last character.
bool FromBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  // The low bits of acc are those not yet put out. Older bits are shifted out at the top, which is
  // harmless for an unsigned type.
  uint32_t acc = 0;
  int bits = 0;
  size_t chars = 0, padding = 0;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    // strchr also finds the terminating NUL of kB64, so a NUL character has to be ruled out first.
    const char* p = c == 0 ? nullptr : std::strchr(kB64, c);
    // A character after the first "=" is refused too.
    if (p == nullptr || padding > 0) return false;
    ++chars;
    acc = (acc << 6) | static_cast<uint32_t>(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  // A lone last character carries 6 bits, too few for a byte. Unused bits must be zero: "/w"
  // leaves four zero bits and decodes to 255, while "/x" leaves a 1 and is refused.
  if (chars % 4 == 1 || (acc & ((1u << bits) - 1)) != 0) return false;
  // Padding may be left out, but if there is some it must fill up a group of four: "/w==" passes,
  // "/w=" does not.
  return padding == 0 || (chars + padding) % 4 == 0;
}

void AppendHex(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
}

std::string Hex(std::string_view bytes) {
  std::string out;
  AppendHex(bytes, out);
  return out;
}

// Text as a JSON string the way the JSON library writes valid UTF-8: the
// characters below U+0020, the quote and the backslash escaped, the rest as is.
void AppendJsonString(std::string_view text, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  // Start of the stretch not yet copied. Characters that need no escape are appended in whole
  // stretches, not one by one.
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because with a signed char the bytes of multi-byte UTF-8 characters would be
    // negative and pass for control characters.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', kDigits[c >> 4], kDigits[c & 15]};
        out.append(escape, 6);
      }
    }
  }
  // The stretch after the last escape, or the whole text when nothing was escaped.
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

// For integers up to 64 bits: the longest, the smallest int64_t, takes 20 characters, so the
// buffer suffices and the result needs no error check.
template <typename T>
void AppendDecimal(std::string& out, T value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

// Takes digits of either case. On false, out may hold the bytes decoded before the bad digit and
// must not be used.
bool FromHex(const std::string& text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// ---- JSON values into stored forms. ----

class FieldValue {
 public:
  // Keeps references, so the name and the value must outlive this object.
  FieldValue(const std::string& name, const Json& value) : name_(name), v_(value) {}

  // Names the field; Batch::Fill catches the error and puts the row number in front.
  [[noreturn]] void Refuse(const std::string& what) const {
    throw EUsage("field \"" + name_ + "\": " + what);
  }

  // A whole number from lo to hi, given as a JSON integer.
  int64_t Whole(int64_t lo, int64_t hi) const {
    // Checked first, because reading such a number as int64_t would turn it negative.
    if (v_.is_number_unsigned() && v_.get<uint64_t>() > uint64_t{INT64_MAX})
      Refuse(v_.dump() + " is out of range");
    // Floats are refused even when whole. The parser also delivers integers too large for 64 bits
    // as floats, such as 20000000000000000000, and these get the range message.
    if (v_.is_number_float()) {
      const double d = v_.get<double>();
      Refuse(v_.dump() + (std::floor(d) == d ? " is out of range" : " is not a whole number"));
    }
    if (!v_.is_number_integer()) Refuse("a whole number expected");
    const int64_t n = v_.get<int64_t>();
    if (n < lo || n > hi) Refuse(v_.dump() + " is out of range");
    return n;
  }

  // Any JSON number, as the double it names; an integer a double cannot hold
  // exactly is refused rather than rounded.
  double Float() const {
    if (v_.is_number_float()) return v_.get<double>();
    // Unsigned comes before the general integer test, which is true for unsigned numbers as well.
    if (v_.is_number_unsigned()) {
      const uint64_t n = v_.get<uint64_t>();
      const double d = static_cast<double>(n);
      // The largest uint64_t values round up to 2^64, which cannot be cast back, so that is tested
      // before the cast. The cast back then shows any rounding: 9007199254740993 becomes
      // 9007199254740992 and is refused.
      if (d >= 18446744073709551616.0 || static_cast<uint64_t>(d) != n)
        Refuse(v_.dump() + " has no exact floating-point form");
      return d;
    }
    if (v_.is_number_integer()) {
      const int64_t n = v_.get<int64_t>();
      const double d = static_cast<double>(n);
      // Same test with 2^63 as the limit. The lower end needs none, as -2^63 is exactly a double.
      if (d >= 9223372036854775808.0 || static_cast<int64_t>(d) != n)
        Refuse(v_.dump() + " has no exact floating-point form");
      return d;
    }
    Refuse("a number expected");
  }

  // Text bytes: a string, or {"hex": "..."}.
  std::string Bytes() const {
    if (v_.is_string()) return v_.get<std::string>();
    // An object with further members besides "hex" is refused, not read in part.
    if (v_.is_object() && v_.size() == 1 && v_.contains("hex") && v_["hex"].is_string()) {
      std::string out;
      if (!FromHex(v_["hex"].get<std::string>(), out)) Refuse("bad hex text");
      return out;
    }
    Refuse("text expected");
  }

  int32_t Date() const {
    // A number is taken as the stored day number, the form FieldJson writes for a day that has no
    // date text.
    if (!v_.is_string()) return static_cast<int32_t>(Whole(INT32_MIN, INT32_MAX));
    const auto day = engine::ParseDateText(v_.get<std::string>());
    if (!day) Refuse(v_.dump() + " is not a date (YYYY-MM-DD, years 1 to 9999)");
    return *day;
  }

  int32_t Time() const {
    // A number counts milliseconds and must lie within one day.
    if (!v_.is_string()) return static_cast<int32_t>(Whole(0, engine::kMsPerDay - 1));
    const auto ms = engine::ParseTimeText(v_.get<std::string>());
    if (!ms) Refuse(v_.dump() + " is not a time (HH:MM[:SS[.mmm]])");
    return *ms;
  }

  double DateTime() const {
    if (!v_.is_string()) return Float();
    const std::string text = v_.get<std::string>();
    // The date takes the first 10 characters; a shorter text is passed whole and left to
    // ParseDateText to judge.
    const auto day = engine::ParseDateText(std::string_view(text).substr(0, 10));
    // A date alone means midnight. Any further text clears this default, and then a time must
    // follow after a space or a "T", or the value is refused.
    std::optional<int32_t> ms = 0;
    if (text.size() > 10) {
      ms = std::nullopt;
      if (text[10] == ' ' || text[10] == 'T')
        ms = engine::ParseTimeText(std::string_view(text).substr(11));
    }
    if (!day || !ms) Refuse(v_.dump() + " is not a date and time (YYYY-MM-DD HH:MM:SS.mmm)");
    return engine::JoinDateTime(*day, *ms);
  }

 private:
  const std::string& name_;
  const Json& v_;
};

// The type of value decides how many bytes are written, so callers cast to the field's stored
// type, and the slot must be at least that large. memcpy works whatever the slot's alignment.
template <typename T>
void Put(std::vector<uint8_t>& slot, T value) {
  std::memcpy(slot.data(), &value, sizeof value);
}

// A double whose form as a date and time says exactly what it holds.
bool IsWholeDateTime(double stored) {
  // Splits and joins again: a value with a fraction of a millisecond does not come back equal, and
  // is then shown as a number so that nothing is lost.
  const auto parts = engine::SplitDateTime(stored);
  return parts && engine::JoinDateTime(parts->DayNumber, parts->Ms) == stored;
}

}  // namespace

// The result of sax_parse can be ignored, since RowsSax reports failure by throwing EUsage. The
// handler writes straight into root, which therefore has to exist before it.
Json ParseRowsJson(const std::string& text) {
  Json root;
  RowsSax sax(root);
  Json::sax_parse(text, &sax);
  return root;
}

void SetFieldValue(engine::TRecordImage& record, const engine::TTinyFieldDef& def, int32_t f,
                   const Json& value) {
  // Null leaves the field as it is. Batch::Fill resets the record before each row, so there it
  // means the same as leaving the field out. The null that dump writes for a float that is not
  // finite passes here as well.
  if (value.is_null()) return;
  const FieldValue v(def.Name(), value);
  const int32_t type = def.FieldType;
  if (engine::IsBlobType(type)) {
    std::vector<uint8_t> bytes;
    // The text is decoded completely before the blob is touched, so a refused value leaves the
    // blob unchanged.
    if (!value.is_string() || !FromBase64(value.get<std::string>(), bytes))
      v.Refuse("base64 text expected");
    engine::TOptimBlobStream& blob = *record.Blob(f);
    blob.Clear();
    if (!bytes.empty()) blob.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return;
  }
  std::vector<uint8_t>& slot = record.Slot(f);
  // Cleared as a whole, so that no bytes of an earlier, longer value remain behind a short text.
  std::fill(slot.begin(), slot.end(), 0);
  if (engine::IsStringType(type)) {
    const std::string text = v.Bytes();
    // Reading stops at the first NUL, so anything after it would be stored but not shown again.
    if (text.find('\0') != std::string::npos) v.Refuse("text holds a NUL character");
    // One byte is kept for the terminating NUL: a slot of 21 bytes takes 20 bytes of text. Bytes
    // are counted, not characters.
    if (text.size() >= slot.size())
      v.Refuse("text longer than " + std::to_string(slot.size() - 1) + " bytes");
    std::memcpy(slot.data(), text.data(), text.size());
    return;
  }
  switch (type) {
    case engine::ftSmallint:
      Put(slot, static_cast<int16_t>(v.Whole(INT16_MIN, INT16_MAX)));
      break;
    case engine::ftWord:
      Put(slot, static_cast<uint16_t>(v.Whole(0, UINT16_MAX)));
      break;
    case engine::ftBoolean:
      // Stored in 16 bits. Besides true and false the numbers 0 and 1 are taken.
      Put(slot, static_cast<uint16_t>(value.is_boolean() ? value.get<bool>() : v.Whole(0, 1)));
      break;
    case engine::ftInteger:
    // A 0 stored here is replaced by the next counter value in Batch::Fill after all fields are
    // set.
    case engine::ftAutoInc:
      Put(slot, static_cast<int32_t>(v.Whole(INT32_MIN, INT32_MAX)));
      break;
    case engine::ftLargeint:
      Put(slot, v.Whole(INT64_MIN, INT64_MAX));
      break;
    case engine::ftFloat:
    case engine::ftCurrency:
      Put(slot, v.Float());
      break;
    case engine::ftDate:
      Put(slot, v.Date());
      break;
    case engine::ftTime:
      Put(slot, v.Time());
      break;
    case engine::ftDateTime:
      Put(slot, v.DateTime());
      break;
    default:
      v.Refuse("values of this type cannot be given");
  }
}

// Gives the value in a form SetFieldValue can read, with raw numbers where no date or time text
// exists. AppendFieldJson writes most types directly and must stay in step with this method.
Json FieldJson(engine::TRecordImage& record, const engine::TTinyFieldDef& def, int32_t f) {
  const int32_t type = def.FieldType;
  if (engine::IsBlobType(type)) return FieldText(record, f);
  const uint8_t* p = record.Slot(f).data();
  using engine::LoadFieldValue;
  if (engine::IsStringType(type)) {
    const char* text = reinterpret_cast<const char*>(p);
    // The slot size bounds the search, in case the stored text has no terminating NUL.
    const std::string bytes(text, strnlen(text, record.Slot(f).size()));
    if (platform::IsValidUtf8(bytes)) return bytes;
    // JSON text must be UTF-8, so other bytes go out in the hex form that FieldValue::Bytes reads.
    return Json{{"hex", Hex(bytes)}};
  }
  switch (type) {
    case engine::ftSmallint:
      return LoadFieldValue<int16_t>(p);
    case engine::ftWord:
      return LoadFieldValue<uint16_t>(p);
    case engine::ftBoolean:
      // Any stored value other than 0 counts as true.
      return LoadFieldValue<uint16_t>(p) != 0;
    case engine::ftInteger:
    case engine::ftAutoInc:
      return LoadFieldValue<int32_t>(p);
    case engine::ftLargeint:
      return LoadFieldValue<int64_t>(p);
    case engine::ftFloat:
    case engine::ftCurrency: {
      const double d = LoadFieldValue<double>(p);
      // JSON has no form for NaN or infinity.
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case engine::ftDate: {
      const int32_t day = LoadFieldValue<int32_t>(p);
      // An empty text means the number is no valid date, and the number itself is given instead.
      const std::string text = engine::DateText(day);
      return text.empty() ? Json(day) : Json(text);
    }
    case engine::ftTime: {
      const int32_t ms = LoadFieldValue<int32_t>(p);
      const std::string text = engine::TimeText(ms, true);
      return text.empty() ? Json(ms) : Json(text);
    }
    case engine::ftDateTime: {
      const double d = LoadFieldValue<double>(p);
      // Text is used just when it stands for exactly the stored double; otherwise the double
      // itself is given, which FieldValue::DateTime accepts through Float.
      if (IsWholeDateTime(d)) {
        const auto parts = engine::SplitDateTime(d);
        return engine::DateText(parts->DayNumber) + " " + engine::TimeText(parts->Ms, true);
      }
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    default:
      return nullptr;
  }
}

namespace {

// The bytes of blob field f, as base64.
void AppendBlobBase64(engine::TRecordImage& record, int32_t f, std::string& out) {
  engine::TOptimBlobStream& s = *record.Blob(f);
  // The whole blob is held in memory, and its base64 text adds about a third more to out.
  std::vector<uint8_t> bytes(static_cast<size_t>(s.Size()));
  // The stream may stand anywhere after earlier use, so reading starts from the front explicitly.
  s.SetPosition(0);
  if (!bytes.empty()) s.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  AppendBase64(bytes.data(), bytes.size(), out);
}

}  // namespace

std::string FieldText(engine::TRecordImage& record, int32_t f) {
  std::string text;
  AppendFieldText(record, f, text);
  return text;
}

// Appends without quoting and leaves what out already holds, so DumpTable can note the length
// beforehand and quote the new part for CSV.
void AppendFieldText(engine::TRecordImage& record, int32_t f, std::string& out) {
  engine::TFieldBufferItem& item = record.Buffers().Items(f);
  if (item.IsBlob())
    AppendBlobBase64(record, f, out);
  else
    item.AppendText(out);
}

// Appends the text directly instead of building a Json value per field, which saves allocations in
// a long dump. If this throws, out may hold part of a value; DumpTable then cuts it back to the
// start of the record.
void AppendFieldJson(engine::TRecordImage& record, const engine::TTinyFieldDef& def, int32_t f,
                     std::string& out) {
  const int32_t type = def.FieldType;
  if (engine::IsBlobType(type)) {
    // Base64 holds nothing a JSON string escapes.
    out += '"';
    AppendBlobBase64(record, f, out);
    out += '"';
    return;
  }
  const uint8_t* p = record.Slot(f).data();
  using engine::LoadFieldValue;
  if (engine::IsStringType(type)) {
    const char* text = reinterpret_cast<const char*>(p);
    const std::string_view bytes(text, strnlen(text, record.Slot(f).size()));
    if (platform::IsValidUtf8(bytes)) {
      AppendJsonString(bytes, out);
    } else {
      // Same compact form that FieldJson's hex object has when dumped.
      out += "{\"hex\":\"";
      AppendHex(bytes, out);
      out += "\"}";
    }
    return;
  }
  switch (type) {
    case engine::ftSmallint:
      return AppendDecimal(out, LoadFieldValue<int16_t>(p));
    case engine::ftWord:
      return AppendDecimal(out, LoadFieldValue<uint16_t>(p));
    case engine::ftBoolean:
      out += LoadFieldValue<uint16_t>(p) != 0 ? "true" : "false";
      return;
    case engine::ftInteger:
    case engine::ftAutoInc:
      return AppendDecimal(out, LoadFieldValue<int32_t>(p));
    case engine::ftLargeint:
      return AppendDecimal(out, LoadFieldValue<int64_t>(p));
    case engine::ftDate:
    case engine::ftTime: {
      const int32_t n = LoadFieldValue<int32_t>(p);
      const std::string text =
          type == engine::ftDate ? engine::DateText(n) : engine::TimeText(n, true);
      // Written without quotes, so that insert reads it as the stored number and not as a date or
      // time text.
      if (text.empty()) return AppendDecimal(out, n);
      out += '"';
      out += text;
      out += '"';
      return;
    }
    // ftDateTime also comes here, as do types without a case of their own, for which FieldJson
    // returns null.
    default:
      // Floating-point numbers in the JSON library's shortest exact form.
      out += FieldJson(record, def, f).dump();
  }
}

}  // namespace moviro_db
