// Record images and the display text of field values.
#include "engine/FieldBuffers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/BlobStreams.h"
#include "engine/TinyDateTime.h"

namespace engine {

// Describes a record's fields as typed items and turns their raw bytes into display text. Add
// fills an item from a place in the record buffer, AppendText then picks the conversion by
// FieldType, and blob items go through their stream instead of the buffer. Items hold plain
// pointers, so the record buffer and the streams must outlive their use here.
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

namespace {

template <typename T>
void AppendDecimal(std::string& out, T value) {
  // The longest 64-bit decimal has 20 characters with its sign, so to_chars cannot run out of
  // room.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

std::string TFieldBufferItem::AsText() const {
  std::string text;
  AppendText(text);
  return text;
}

void TFieldBufferItem::AppendText(std::string& out) const {
  if (IsBlob()) {
    TOptimBlobStream* stream = BlobStream();
    if (!stream) return;
    const int64_t size = stream->Size();
    const char* bytes = reinterpret_cast<const char*>(stream->Memory());
    // Text ends at the first zero byte or at the stream's size, whichever comes first, since a
    // blob need not hold a terminator.
    out.append(bytes, strnlen(bytes, static_cast<size_t>(size)));
    return;
  }
  const void* p = Buffer;
  if (!p) return;
  switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      const char* text = static_cast<const char*>(p);
      // FieldSize bounds the search, so a slot filled without a zero byte is not read past its
      // end.
      out.append(text, strnlen(text, static_cast<size_t>(FieldSize)));
      return;
    }
    case ftSmallint:
      return AppendDecimal(out, LoadFieldValue<int16_t>(p));
    case ftInteger:
    case ftAutoInc:
      return AppendDecimal(out, LoadFieldValue<int32_t>(p));
    case ftWord:
      return AppendDecimal(out, LoadFieldValue<uint16_t>(p));
    case ftBoolean:
      out += LoadFieldValue<uint16_t>(p) != 0 ? "True" : "False";
      return;
    case ftFloat:
    case ftCurrency: {
      const double v = LoadFieldValue<double>(p);
      // Infinities and NaN add nothing to the text.
      if (!std::isfinite(v)) return;
      char text[40];
      // Fifteen significant digits hide binary rounding, so 0.1 prints as 0.1.
      std::snprintf(text, sizeof text, "%.15g", v);
      out += text;
      return;
    }
    case ftDate:
      out += DateText(LoadFieldValue<int32_t>(p));
      return;
    case ftTime:
      out += TimeText(LoadFieldValue<int32_t>(p));
      return;
    case ftDateTime: {
      const auto parts = SplitDateTime(LoadFieldValue<double>(p));
      // A value that cannot be split into day and time also gives empty text.
      if (!parts) return;
      out += DateText(parts->DayNumber);
      out += ' ';
      out += TimeText(parts->Ms);
      return;
    }
    case ftLargeint:
      return AppendDecimal(out, LoadFieldValue<int64_t>(p));
    default:
      return;
  }
}

TFieldBufferItem& TFieldBuffers::Add(void* data, int32_t fieldType, int32_t fieldSize) {
  auto item = std::make_unique<TFieldBufferItem>();
  item->FieldType = fieldType;
  item->FieldSize = fieldSize;
  // For a blob the slot holds a stream pointer, which is copied now; a stream put into the slot
  // later is not seen by this item.
  if (IsBlobType(fieldType))
    item->Buffer = data ? *static_cast<TOptimBlobStream**>(data) : nullptr;
  else
    item->Buffer = data;
  items_.push_back(std::move(item));
  // The items are allocated one by one, so this reference stays valid when the vector grows, until
  // Clear.
  return *items_.back();
}

TFieldBufferItem& TFieldBuffers::AddBlob(TOptimBlobStream* stream, int32_t fieldType) {
  // Null data makes Add leave Buffer null instead of reading a slot, and the stream is then set
  // directly.
  TFieldBufferItem& item = Add(nullptr, fieldType, 0);
  item.Buffer = stream;
  return item;
}

}  // namespace engine
