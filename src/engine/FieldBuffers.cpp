// Record images and the display text of field values.
#include "engine/FieldBuffers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/BlobStreams.h"

namespace engine {

bool IsBlobType(int32_t fieldType) {
  return format::IsBlobFieldType(fieldType);
}

bool IsStringType(int32_t fieldType) {
  return fieldType == ftString || fieldType == ftFixedChar || fieldType == ftWideString ||
         fieldType == ftGuid;
}

namespace {

// Day number with 0001-01-01 as day 1, to a civil date.
void CivilFromDayNumber(int64_t dayNumber, int64_t& y, unsigned& m, unsigned& d) {
  // Shift to days since 1970-01-01 (day 719163), then the usual civil algorithm.
  int64_t z = dayNumber - 719163 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::string DateText(int64_t dayNumber) {
  if (dayNumber < 1 || dayNumber > 3652059) return {};  // outside 0001-01-01..9999-12-31
  int64_t y;
  unsigned m, d;
  CivilFromDayNumber(dayNumber, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%lld-%02u-%02u", static_cast<long long>(y), m, d);
  return text;
}

std::string TimeText(int64_t ms) {
  if (ms < 0 || ms >= 86400000) return {};
  char text[16];
  const int64_t s = ms / 1000;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return text;
}

}  // namespace

TOptimBlobStream* TFieldBufferItem::BlobStream() const {
  return IsBlob() ? static_cast<TOptimBlobStream*>(Buffer) : nullptr;
}

void* TFieldBufferItem::DataPtr() const {
  if (!IsBlob()) return Buffer;
  TOptimBlobStream* stream = BlobStream();
  if (!stream) return nullptr;
  stream->Size();  // fetches a blob that is not loaded yet
  return stream->Memory();
}

std::string TFieldBufferItem::AsText() const {
  if (IsBlob()) {
    TOptimBlobStream* stream = BlobStream();
    if (!stream) return {};
    const int64_t size = stream->Size();
    const char* bytes = reinterpret_cast<const char*>(stream->Memory());
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(size)));
  }
  const void* p = Buffer;
  if (!p) return {};
  switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      const char* text = static_cast<const char*>(p);
      return std::string(text, strnlen(text, static_cast<size_t>(FieldSize)));
    }
    case ftSmallint:
      return std::to_string(LoadFieldValue<int16_t>(p));
    case ftInteger:
    case ftAutoInc:
      return std::to_string(LoadFieldValue<int32_t>(p));
    case ftWord:
      return std::to_string(LoadFieldValue<uint16_t>(p));
    case ftBoolean:
      return LoadFieldValue<uint16_t>(p) != 0 ? "True" : "False";
    case ftFloat:
    case ftCurrency: {
      const double v = LoadFieldValue<double>(p);
      if (!std::isfinite(v)) return {};
      char text[40];
      std::snprintf(text, sizeof text, "%.15g", v);
      return text;
    }
    case ftDate:
      return DateText(LoadFieldValue<int32_t>(p));
    case ftTime:
      return TimeText(LoadFieldValue<int32_t>(p));
    case ftDateTime: {
      const double v = LoadFieldValue<double>(p);
      if (!std::isfinite(v) || std::fabs(v) > 9e17) return {};
      const int64_t total = std::llround(v);
      int64_t days = total / 86400000;
      int64_t ms = total % 86400000;
      if (ms < 0) {
        ms += 86400000;
        --days;
      }
      const std::string date = DateText(days);
      return date.empty() ? date : date + " " + TimeText(ms);
    }
    case ftLargeint:
      return std::to_string(LoadFieldValue<int64_t>(p));
    default:
      return {};
  }
}

TFieldBufferItem& TFieldBuffers::Add(void* data, int32_t fieldType, int32_t fieldSize) {
  auto item = std::make_unique<TFieldBufferItem>();
  item->FieldType = fieldType;
  item->FieldSize = fieldSize;
  if (IsBlobType(fieldType))
    item->Buffer = data ? *static_cast<TOptimBlobStream**>(data) : nullptr;
  else
    item->Buffer = data;
  items_.push_back(std::move(item));
  return *items_.back();
}

TFieldBufferItem& TFieldBuffers::AddBlob(TOptimBlobStream* stream, int32_t fieldType) {
  TFieldBufferItem& item = Add(nullptr, fieldType, 0);
  item.Buffer = stream;
  return item;
}

}  // namespace engine
