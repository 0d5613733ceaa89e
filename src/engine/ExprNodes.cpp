// Expression nodes: typed values, conversions of string constants to dates,
// and the evaluation of fields, functions and operators.
#include "engine/ExprNodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/Text.h"
#include "engine/ConvertError.h"
#include "engine/ExprParser.h"
#include "engine/FieldBuffers.h"
#include "engine/FilterDates.h"
#include "framework/DateTime.h"

namespace engine {

using framework::kMSecsPerDay;
using framework::TTimeStamp;

// Evaluates a filter's expression tree against the active record. TExprNodes owns the nodes
// through one linked list, while Left, Right and Args form the tree. EvaluateNode works from the
// leaves up: operands are evaluated first, then the node leaves its result in Data and DataSize,
// which its parent reads through AsInt64, AsDouble, AsBoolean or AsText according to DataType.
// Field nodes point into the record buffer or a blob text, computed nodes into their own storage_,
// so a result lasts only until the next evaluation or a change of the record.
bool IsExprString(int32_t type) {
  return IsStringType(type) || IsBlobType(type);
}

// ftLargeint is left out on purpose of the rules below: these types are computed in 32 bits, a
// large integer in 64, so code that accepts both has to test for both.
bool IsExprInteger(int32_t type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsExprNumeric(int32_t type) {
  return IsExprInteger(type) || type == ftLargeint || type == ftFloat || type == ftCurrency;
}

bool IsExprDateTime(int32_t type) {
  return type == ftDate || type == ftTime || type == ftDateTime;
}

// The sizes have to agree with what AsInt64 and AsDouble load for the type, since a shorter value
// reads as zero. A text gets 1 byte, the same as SetText stores for an empty text; a type without
// a value here gets 0.
int32_t ExprValueSize(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftWord:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return 8;
    case ftBoolean:
      return 1;
    default:
      return IsExprString(type) ? 1 : 0;
  }
}

// The result is the place in the table plus one, so UPPER gives 1 and GETDATE 13. EvaluateFunction
// switches on this number, so the table must keep the order of the fn constants; a name not in the
// table gives fnNone.
int32_t FunctionIndexOf(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "UPPER", "LOWER", "SUBSTRING", "TRIM",   "TRIMLEFT", "TRIMRIGHT", "YEAR",
      "MONTH", "DAY",   "HOUR",      "MINUTE", "SECOND",   "GETDATE"};
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (base::EqualsIgnoringAsciiCase(kNames[i], name)) return static_cast<int32_t>(i + 1);
  return fnNone;
}

namespace {

template <typename T>
int Sign(T a, T b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// Counted with 0001-01-01 as day 1.
constexpr int64_t kLastDayNumber = 3652059;  // 9999-12-31

bool AtOrBelowBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// A floating-point count cut to whole units; values beyond any date range are
// held at +/-2^53 so the integer arithmetic after it stays defined.
int64_t TruncCount(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 9007199254740992.0;
  if (v >= kLimit) return static_cast<int64_t>(kLimit);
  if (v <= -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v);
}

// Keeps the low 32 bits, so a date or time result past the range wraps: 2147483648 becomes
// -2147483648.
int32_t Wrap32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// A date-time value (day number x 86400000 + milliseconds) split into its
// day and time of day; false for a value no calendar date has.
bool SplitDateTime(double v, int64_t& day, int64_t& ms) {
  // The bound of 1e18 keeps llround inside the 64-bit range, and infinities and NaN are turned
  // away before it.
  if (!std::isfinite(v) || std::fabs(v) > 1e18) return false;
  const int64_t total = std::llround(v);
  day = total / kMSecsPerDay;
  ms = total % kMSecsPerDay;
  // C++ division rounds toward zero, so a negative value needs shifting to keep the time of day
  // from 0 to 86399999: -1 splits first into day 0 and -1 ms, then becomes day -1 and 86399999 ms.
  if (ms < 0) {
    ms += kMSecsPerDay;
    --day;
  }
  return true;
}

// The milliseconds of a date/time value, for comparing or subtracting values of
// two different date/time types.
double Milliseconds(const TExprNode& n) {
  switch (n.DataType) {
    case ftDate:
      return static_cast<double>(n.AsInt64()) * kMSecsPerDay;
    case ftTime:
      return static_cast<double>(n.AsInt64());
    default:
      return n.AsDouble();
  }
}

// Wildcard match of "%" (any run) and "_" (one character); the classic
// backtrack to the last "%", so no input takes more than text x pattern steps.
template <typename C>
bool WildMatch(const C* t, size_t tn, const C* p, size_t pn, bool caseInsensitive) {
  // Only the ASCII letters are folded; characters beyond them match only themselves, even when
  // case is ignored.
  auto same = [caseInsensitive](C a, C b) {
    if (a == b) return true;
    if (!caseInsensitive) return false;
    if (a >= 'a' && a <= 'z') a = static_cast<C>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<C>(b - 32);
    return a == b;
  };
  size_t ti = 0, pi = 0, starP = SIZE_MAX, starT = 0;
  while (ti < tn) {
    // Tested before the literal match, so a "%" in the pattern is a wildcard even where the text
    // has a "%" too. It first stands for an empty run and grows only when the rest fails.
    if (pi < pn && p[pi] == '%') {
      starP = pi++;
      starT = ti;
    } else if (pi < pn && (p[pi] == '_' || same(p[pi], t[ti]))) {
      ++pi;
      ++ti;
    } else if (starP != SIZE_MAX) {
      // The last "%" takes one more character and matching resumes behind it. With "abcb" against
      // "%b", the b at index 1 matches but leaves text over, so the run grows until the final b
      // ends text and pattern together.
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == '%') ++pi;
  return pi == pn;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The characters of a UTF-8 text; a byte that begins no well-formed sequence
// stands for itself above the code point range, so unlike bytes stay unlike.
void DecodeCharacters(std::string_view s, std::u32string& out) {
  out.clear();
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = b[i];
    size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    }
    // The length check comes first, so a sequence cut off by the end of the text is refused
    // without reading past it.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // Refuses surrogates and overlong forms: E0 80 80 would otherwise decode to 0 and pass for a
    // NUL character. The next check does the same for four-byte forms and values above 10FFFF.
    if (ok && len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok && len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ok = false;
    if (ok) {
      out.push_back(cp);
      i += len;
    } else {
      // The byte FF becomes 1100FF. Only this one byte is consumed, so a well-formed character
      // right behind it is still recognised.
      out.push_back(static_cast<char32_t>(0x110000 + c));
      ++i;
    }
  }
}

// Two buffers per thread, for text and pattern, keep their capacity from one record to the next.
// Their contents last only until the next Like on the same thread.
std::u32string& LikeScratch(int which) {
  thread_local std::u32string scratch[2];
  return scratch[which];
}

bool Like(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  // An empty text or pattern is one NUL character.
  static constexpr char kNul[1] = {0};
  if (text.empty()) text = std::string_view(kNul, 1);
  if (pattern.empty()) pattern = std::string_view(kNul, 1);
  if (IsAscii(text) && IsAscii(pattern))
    return WildMatch(text.data(), text.size(), pattern.data(), pattern.size(), caseInsensitive);
  std::u32string& t = LikeScratch(0);
  std::u32string& p = LikeScratch(1);
  DecodeCharacters(text, t);
  DecodeCharacters(pattern, p);
  return WildMatch(t.data(), t.size(), p.data(), p.size(), caseInsensitive);
}

}  // namespace

// ---- values ----

void TExprNode::SetDataSize(int32_t n) {
  if (n <= 0) {
    storage_.clear();
    storage_.shrink_to_fit();
    Data = nullptr;
    DataSize = 0;
    return;
  }
  // Zero-filled, so a field node read without an active record yields zero or an empty text.
  // Pointers into the former storage become invalid.
  storage_.assign(static_cast<size_t>(n), 0);
  Data = storage_.data();
  DataSize = n;
}

// A missing value, one shorter than its type, or a text reads as 0. Floating-point values are cut
// toward zero, so -2.7 gives -2.
int64_t TExprNode::AsInt64() const {
  if (Data == nullptr) return 0;
  auto fits = [this](int32_t n) { return DataSize >= n; };
  switch (DataType) {
    case ftSmallint:
      return fits(2) ? LoadFieldValue<int16_t>(Data) : 0;
    case ftWord:
      return fits(2) ? LoadFieldValue<uint16_t>(Data) : 0;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return fits(4) ? LoadFieldValue<int32_t>(Data) : 0;
    case ftLargeint:
      return fits(8) ? LoadFieldValue<int64_t>(Data) : 0;
    case ftBoolean:
      return fits(1) && Data[0] != 0 ? 1 : 0;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return fits(8) ? TruncCount(LoadFieldValue<double>(Data)) : 0;
    default:
      return 0;
  }
}

// Types not stored as a double go through AsInt64; large integers beyond 2^53 may be rounded here.
double TExprNode::AsDouble() const {
  switch (DataType) {
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return Data != nullptr && DataSize >= 8 ? LoadFieldValue<double>(Data) : 0.0;
    default:
      return static_cast<double>(AsInt64());
  }
}

// Ends at the first NUL or at DataSize, so a field that fills its whole buffer needs no
// terminator. The view points into the node's data and is not a copy.
std::string_view TExprNode::AsText() const {
  if (Data == nullptr || DataSize <= 0) return {};
  const char* p = reinterpret_cast<const char*>(Data);
  return std::string_view(p, strnlen(p, static_cast<size_t>(DataSize)));
}

// Like the other setters, it only grows storage_, so evaluating record after record reuses the
// memory. Data is set again each time because growing may move the storage.
void TExprNode::SetInt32(int32_t v) {
  if (storage_.size() < 4) storage_.resize(4);
  std::memcpy(storage_.data(), &v, 4);
  Data = storage_.data();
  DataSize = 4;
}

void TExprNode::SetInt64(int64_t v) {
  if (storage_.size() < 8) storage_.resize(8);
  std::memcpy(storage_.data(), &v, 8);
  Data = storage_.data();
  DataSize = 8;
}

void TExprNode::SetDouble(double v) {
  if (storage_.size() < 8) storage_.resize(8);
  std::memcpy(storage_.data(), &v, 8);
  Data = storage_.data();
  DataSize = 8;
}

void TExprNode::SetBoolean(bool v) {
  if (storage_.empty()) storage_.resize(1);
  storage_[0] = v ? 1 : 0;
  Data = storage_.data();
  DataSize = 1;
}

void TExprNode::SetText(std::string_view text) {
  // text may lie in this node's own memory (an argument never does, but keep it safe).
  scratch_.assign(text);
  storage_.resize(scratch_.size() + 1);
  std::memcpy(storage_.data(), scratch_.data(), scratch_.size());
  storage_[scratch_.size()] = 0;
  Data = storage_.data();
  DataSize = static_cast<int32_t>(scratch_.size() + 1);
}

// ---- string constants as dates ----

bool TExprNode::IsDateTimeConstant() const {
  if (Kind != enConst || DataType != ftString) return false;
  const platform::Locale& locale = Owner->Parser->Locale;
  const std::string_view text = AsText();
  TTimeStamp t;
  if (ScanFixedDateTime(text, locale, t) || ScanFixedTime(text, locale, t)) return true;
  const auto local = locale.StrToDateTime(text);
  return local && TimeStampOf(*local, t);
}

// Replaces a text constant by its binary value: a day number for a date, milliseconds for a time,
// and both combined for a date-time. The fixed form is tried before the locale's. If both fail,
// EConvertError is raised before the node is changed.
void TExprNode::ConvertToDateType(TFieldType type) {
  const platform::Locale& locale = Owner->Parser->Locale;
  const std::string text(AsText());
  TTimeStamp t;
  switch (type) {
    case ftDate:
      if (!ScanFixedDate(text, locale, t)) {
        const auto d = locale.StrToDate(text);
        if (!d || !TimeStampOf(*d, t)) throw EConvertError("'" + text + "' is not a valid date");
      }
      DataType = ftDate;
      SetInt32(t.Date);
      break;
    case ftTime:
      if (!ScanFixedTime(text, locale, t)) {
        const auto d = locale.StrToTime(text);
        if (!d || !TimeStampOf(*d, t)) throw EConvertError("'" + text + "' is not a valid time");
      }
      DataType = ftTime;
      SetInt32(t.Time);
      break;
    default:
      if (!ScanFixedDateTime(text, locale, t)) {
        const auto d = locale.StrToDateTime(text);
        if (!d || !TimeStampOf(*d, t))
          throw EConvertError("'" + text + "' is not a valid date and time");
      }
      DataType = ftDateTime;
      // Day 2 at one second past midnight becomes 2 x 86400000 + 1000 = 172801000.
      SetDouble(static_cast<double>(t.Date) * kMSecsPerDay + t.Time);
      break;
  }
  // The length counted characters of the text that is now gone; -1 switches prefix comparison off.
  PartialLength = -1;
}

// ---- evaluation ----

void TExprNode::EvaluateNode(TFilterOptions options) {
  switch (Kind) {
    case enConst:
      return;
    case enField:
      EvaluateField();
      return;
    case enFunc:
      // EvaluateFunction reads its arguments without evaluating them, so this has to come first.
      for (TExprNode* arg : Args) arg->EvaluateNode(options);
      EvaluateFunction();
      return;
    case enOperator:
      EvaluateOperator(options);
      return;
  }
}

void TExprNode::EvaluateField() {
  TExprParserBase& parser = *Owner->Parser;
  if (IsBlob) {
    // BlobText holds the text that Data points to, so it must not change while the result is in
    // use.
    parser.BlobFieldText(FieldIndex, BlobText);
    Data = reinterpret_cast<const uint8_t*>(BlobText.c_str());
    DataSize = static_cast<int32_t>(BlobText.size() + 1);
    return;
  }
  const uint8_t* buffer = parser.ActiveRecordBuffer();
  if (buffer == nullptr) {
    Data = storage_.data();  // the zeroed value laid out at creation
    return;
  }
  // The offset is looked up once and kept, then used for each record. The value is not copied:
  // Data points into the record buffer itself.
  if (fieldOffset_ < 0) fieldOffset_ = parser.FieldOffset(FieldIndex);
  Data = buffer + fieldOffset_;
}

// Expects evaluated arguments. Text functions leave a NUL-terminated text in storage_, the date
// and time parts a 32-bit integer.
void TExprNode::EvaluateFunction() {
  switch (FuncIndex) {
    case fnUpper:
    case fnLower: {
      const std::string_view s = Args[0]->AsText();
      // ASCII case mapping changes no length, so the result needs exactly the argument's size plus
      // its NUL.
      storage_.resize(s.size() + 1);
      char* out = reinterpret_cast<char*>(storage_.data());
      if (FuncIndex == fnUpper)
        std::transform(s.begin(), s.end(), out, base::AsciiUpper);
      else
        std::transform(s.begin(), s.end(), out, base::AsciiLower);
      out[s.size()] = 0;
      Data = storage_.data();
      DataSize = static_cast<int32_t>(s.size() + 1);
      return;
    }
    case fnTrim:
    case fnTrimLeft:
    case fnTrimRight: {
      std::string_view s = Args[0]->AsText();
      if (FuncIndex == fnTrim) {
        SetText(base::Trimmed(s));
        return;
      }
      if (FuncIndex == fnTrimLeft)
        while (!s.empty() && AtOrBelowBlank(s.front())) s.remove_prefix(1);
      else
        while (!s.empty() && AtOrBelowBlank(s.back())) s.remove_suffix(1);
      SetText(s);
      return;
    }
    case fnSubstring: {
      // Positions below 1 count from the first character; a negative length is none.
      const std::string_view s = Args[0]->AsText();
      int64_t start = Args[1]->AsInt64();
      const int64_t length = Args[2]->AsInt64();
      // With "hello", start 0 and length 2 become start 1 and give "he".
      if (start < 1) start = 1;
      const int64_t size = static_cast<int64_t>(s.size());
      if (length <= 0 || start > size) {
        SetText({});
        return;
      }
      // The length is held to what remains: start 4 and length 10 on "hello" leave min(10, 5 - 4 +
      // 1) = 2, giving "lo".
      SetText(s.substr(static_cast<size_t>(start - 1),
                       static_cast<size_t>(std::min(length, size - start + 1))));
      return;
    }
    case fnYear:
    case fnMonth:
    case fnDay: {
      const TExprNode& a = *Args[0];
      int64_t day = 0, ms = 0;
      // A date already holds its day number; other values are taken as date-time milliseconds and
      // split. A value that cannot be split gives 0.
      if (a.DataType == ftDate)
        day = a.AsInt64();
      else if (!SplitDateTime(a.AsDouble(), day, ms)) {
        SetInt32(0);
        return;
      }
      // Days outside the calendar's years 1 to 9999 have no parts.
      if (day < 1 || day > kLastDayNumber) {
        SetInt32(0);
        return;
      }
      int32_t year = 0, month = 0, dayOfMonth = 0;
      // Moves the day number to the base that DecodeDate counts from.
      framework::DecodeDate(static_cast<double>(day - framework::kDateDelta), year, month,
                            dayOfMonth);
      SetInt32(FuncIndex == fnYear ? year : FuncIndex == fnMonth ? month : dayOfMonth);
      return;
    }
    case fnHour:
    case fnMinute:
    case fnSecond: {
      const TExprNode& a = *Args[0];
      int64_t day = 0, ms = 0;
      if (a.DataType == ftTime) {
        // Brings a time outside one day back into it: -1000 ms becomes 86399000, which is
        // 23:59:59.
        ms = a.AsInt64() % kMSecsPerDay;
        if (ms < 0) ms += kMSecsPerDay;
      } else if (!SplitDateTime(a.AsDouble(), day, ms)) {
        SetInt32(0);
        return;
      }
      // Milliseconds are dropped. 45296 seconds give hour 12, minute 754 % 60 = 34 and second 56.
      const int64_t s = ms / 1000;
      SetInt32(static_cast<int32_t>(FuncIndex == fnHour     ? s / 3600
                                    : FuncIndex == fnMinute ? s / 60 % 60
                                                            : s % 60));
      return;
    }
    default:
      return;  // GETDATE is a constant from parsing on
  }
}

// Returns -1, 0 or 1 for two evaluated nodes. The order of the tests decides the common type: two
// texts, then a boolean on either side, then dates and times, then floating point, and at last
// 64-bit integers.
int TExprNode::Compare(const TExprNode& left, const TExprNode& right, TFilterOptions options,
                       TExprParserBase& parser) {
  const int32_t lt = left.DataType;
  const int32_t rt = right.DataType;
  if (IsExprString(lt) && IsExprString(rt)) {
    std::string_view a = left.AsText();
    std::string_view b = right.AsText();
    // Only the right operand can ask for a prefix match. With PartialLength 2, "abcd" on the left
    // is cut to "ab" and equals "ab"; foNoPartialCompare turns this off.
    if (!(options & foNoPartialCompare) && right.PartialLength >= 0) {
      const size_t n = static_cast<size_t>(right.PartialLength);
      a = a.substr(0, std::min(n, a.size()));
      b = b.substr(0, std::min(n, b.size()));
    }
    const int c = parser.Locale.TextCollation().Compare(a, b, (options & foCaseInsensitive) != 0);
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
  }
  if (lt == ftBoolean || rt == ftBoolean) return Sign(left.AsBoolean(), right.AsBoolean());
  if (IsExprDateTime(lt) || IsExprDateTime(rt)) {
    // Two dates or two times compare as whole numbers, while a date-time is stored as a double.
    if (lt == rt && lt != ftDateTime) return Sign(left.AsInt64(), right.AsInt64());
    if (lt == rt) return Sign(left.AsDouble(), right.AsDouble());
    // Different date/time types meet in milliseconds (a date at its midnight).
    return Sign(Milliseconds(left), Milliseconds(right));
  }
  // One floating-point side is enough to compare both as doubles. Integers stay in 64 bits, so
  // large ones are compared exactly.
  if (lt == ftFloat || lt == ftCurrency || rt == ftFloat || rt == ftCurrency)
    return Sign(left.AsDouble(), right.AsDouble());
  return Sign(left.AsInt64(), right.AsInt64());
}

void TExprNode::EvaluateOperator(TFilterOptions options) {
  TExprParserBase& parser = *Owner->Parser;
  switch (Op) {
    case toAND:
      Left->EvaluateNode(options);
      // A false left side settles AND, just as a true one settles OR, and the right side is then
      // not evaluated. Its nodes may still hold the values of an earlier record.
      if (!Left->AsBoolean()) {
        SetBoolean(false);
        return;
      }
      Right->EvaluateNode(options);
      SetBoolean(Right->AsBoolean());
      return;
    case toOR:
      Left->EvaluateNode(options);
      if (Left->AsBoolean()) {
        SetBoolean(true);
        return;
      }
      Right->EvaluateNode(options);
      SetBoolean(Right->AsBoolean());
      return;
    case toNOT:
      Left->EvaluateNode(options);
      SetBoolean(!Left->AsBoolean());
      return;
    case toEQ:
    case toNE:
    case toGT:
    case toLT:
    case toGE:
    case toLE: {
      Left->EvaluateNode(options);
      Right->EvaluateNode(options);
      const int c = Compare(*Left, *Right, options, parser);
      bool r = false;
      switch (Op) {
        case toEQ:
          r = c == 0;
          break;
        case toNE:
          r = c != 0;
          break;
        case toGT:
          r = c > 0;
          break;
        case toLT:
          r = c < 0;
          break;
        case toGE:
          r = !(c < 0);
          break;
        default:
          r = !(c > 0);
          break;
      }
      SetBoolean(r);
      return;
    }
    case toIN: {
      Left->EvaluateNode(options);
      // Items are evaluated one at a time and the first equal one ends the search, so later items
      // may hold old values. An empty list gives false.
      for (TExprNode* item : Args) {
        item->EvaluateNode(options);
        if (Compare(*Left, *item, options, parser) == 0) {
          SetBoolean(true);
          return;
        }
      }
      SetBoolean(false);
      return;
    }
    case toLIKE:
      Left->EvaluateNode(options);
      Right->EvaluateNode(options);
      // Uses neither the locale's collation nor PartialLength, unlike the comparison operators.
      SetBoolean(Like(Left->AsText(), Right->AsText(), (options & foCaseInsensitive) != 0));
      return;
    case toADD:
    case toSUB:
    case toMUL:
    case toDIV:
      Left->EvaluateNode(options);
      Right->EvaluateNode(options);
      EvaluateArithmetic();
      return;
    default:
      return;
  }
}

// Expects both operands evaluated. Dates and times are handled apart; otherwise the node's own
// DataType, not those of the operands, picks the kind of arithmetic.
void TExprNode::EvaluateArithmetic() {
  const TExprNode& l = *Left;
  const TExprNode& r = *Right;
  if (IsExprDateTime(l.DataType) || IsExprDateTime(r.DataType)) {
    EvaluateDateArithmetic();
    return;
  }
  if (IsExprString(DataType)) {
    const std::string_view a = l.AsText();
    const std::string_view b = r.AsText();
    // One NUL ends the joined text: "ab" and "cd" take 5 bytes.
    storage_.resize(a.size() + b.size() + 1);
    std::memcpy(storage_.data(), a.data(), a.size());
    std::memcpy(storage_.data() + a.size(), b.data(), b.size());
    storage_[a.size() + b.size()] = 0;
    Data = storage_.data();
    DataSize = static_cast<int32_t>(a.size() + b.size() + 1);
    return;
  }
  switch (DataType) {
    case ftFloat:
    case ftCurrency: {
      const double a = l.AsDouble(), b = r.AsDouble();
      // Under IEEE arithmetic a division by zero raises nothing and leaves an infinity or NaN.
      SetDouble(Op == toADD ? a + b : Op == toSUB ? a - b : Op == toMUL ? a * b : a / b);
      return;
    }
    case ftLargeint: {
      // Unsigned arithmetic makes overflow wrap around instead of being undefined.
      const uint64_t a = static_cast<uint64_t>(l.AsInt64()), b = static_cast<uint64_t>(r.AsInt64());
      SetInt64(static_cast<int64_t>(Op == toADD ? a + b : Op == toSUB ? a - b : a * b));
      return;
    }
    default: {
      // Wraps at 32 bits: 2147483647 + 1 gives -2147483648.
      const uint32_t a = static_cast<uint32_t>(l.AsInt64()), b = static_cast<uint32_t>(r.AsInt64());
      SetInt32(static_cast<int32_t>(Op == toADD ? a + b : Op == toSUB ? a - b : a * b));
      return;
    }
  }
}

void TExprNode::EvaluateDateArithmetic() {
  const TExprNode& l = *Left;
  const TExprNode& r = *Right;
  const int32_t lt = l.DataType;
  const int32_t rt = r.DataType;
  // A number taken as whole days (milliseconds for a time), a float cut first.
  const int64_t count =
      IsExprNumeric(rt)
          ? (IsExprInteger(rt) || rt == ftLargeint ? r.AsInt64() : TruncCount(r.AsDouble()))
          : 0;
  // The number counts in the left side's unit. A date-time plus 1.9 moves by one whole day,
  // 86400000 ms, while a time plus 1 moves by one millisecond.
  if (Op == toADD) {
    if (lt == ftDateTime)
      SetDouble(l.AsDouble() + static_cast<double>(count) * kMSecsPerDay);
    else
      SetInt32(Wrap32(l.AsInt64() + count));
    return;
  }
  // Two dates differ in days and two times in milliseconds; a number is subtracted in the same
  // unit.
  if ((lt == ftDate || lt == ftTime) && (rt == lt || IsExprNumeric(rt))) {
    SetInt32(Wrap32(l.AsInt64() - (rt == lt ? r.AsInt64() : count)));
    return;
  }
  if (lt == ftDateTime && IsExprNumeric(rt)) {
    SetDouble(l.AsDouble() - static_cast<double>(count) * kMSecsPerDay);
    return;
  }
  // Other pairs meet in milliseconds: a date with day number 2 minus a time of 1000 ms is
  // 172800000 - 1000 = 172799000.
  SetDouble(Milliseconds(l) - Milliseconds(r));
}

// ---- the node store ----

void TExprNodes::Clear() {
  TExprNode* n = Head;
  while (n != nullptr) {
    TExprNode* next = n->Next;
    delete n;
    n = next;
  }
  Head = nullptr;
  Root = nullptr;
}

// Note the order of the parameters: right comes before left. The new node belongs to this store
// and is freed by Clear.
TExprNode* TExprNodes::NewNode(TExprNodeKind kind, TFieldType dataType, TExprNode* right,
                               TExprNode* left, TExprOperator op, int32_t dataSize) {
  auto node = std::make_unique<TExprNode>(*this);
  node->Kind = kind;
  node->DataType = dataType;
  node->Left = left;
  node->Right = right;
  node->Op = op;
  // A leaf has depth 1 and a parent one more than its deeper side. Args are not counted here.
  node->Depth = 1 + std::max(left ? left->Depth : 0, right ? right->Depth : 0);
  node->SetDataSize(dataSize);
  node->Next = Head;
  // Ownership passes to the list only once the node is set up, so an exception before this frees
  // the node and leaves the list as it was.
  Head = node.release();
  return Head;
}

// Starts without arguments and without result memory; EvaluateFunction sizes the storage when it
// stores a result.
TExprNode* TExprNodes::NewFunctionNode(const std::string& name) {
  TExprNode* node =
      NewNode(enFunc, Parser->FunctionDataType(name), nullptr, nullptr, toNOTDEFINED, 0);
  node->Name = name;
  node->FuncIndex = FunctionIndexOf(name);
  return node;
}

TExprNode* TExprNodes::NewFieldNode(const std::string& name) {
  const TExprField field = Parser->FieldOf(name);
  // A blob field gets no storage, because its text is fetched into BlobText on evaluation. Other
  // fields get zeroed bytes of their field size, the value used when there is no active record.
  TExprNode* node = NewNode(enField, field.FieldType, nullptr, nullptr, toNOTDEFINED,
                            IsBlobType(field.FieldType) ? 0 : field.DataSize);
  node->Name = name;
  node->FieldIndex = field.Index;
  node->IsBlob = IsBlobType(field.FieldType);
  return node;
}

}  // namespace engine
