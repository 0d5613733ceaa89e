// Record images and the display text of field values.
#include "engine/FieldBuffers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/BlobStreams.h"
#include "engine/TinyDateTime.h"

namespace engine {

bool IsBlobType(int32_t fieldType) {
  return format::IsBlobFieldType(fieldType);
}

bool IsStringType(int32_t fieldType) {
  return fieldType == ftString || fieldType == ftFixedChar || fieldType == ftWideString ||
         fieldType == ftGuid;
}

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
      const auto parts = SplitDateTime(LoadFieldValue<double>(p));
      return parts ? DateText(parts->DayNumber) + " " + TimeText(parts->Ms) : std::string();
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
