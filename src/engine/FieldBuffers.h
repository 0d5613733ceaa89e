// TFieldBuffers: the image of one record as one item per table field, each
// pointing at the field's value in a record buffer (never owning it).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/TinyDBFormat.h"

namespace engine {

class TOptimBlobStream;

// Blob types: 15 to 21, 30 and 31.
bool IsBlobType(int32_t fieldType);
// Text types: 1, 23, 24 and 35.
bool IsStringType(int32_t fieldType);

// A value of type T read from a field's bytes, which need not be aligned.
template <typename T>
T LoadFieldValue(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

class TFieldBufferItem {
 public:
  // Blob types: the record's blob stream; other types: the value's address.
  void* Buffer = nullptr;
  int32_t FieldType = 0;
  // Value bytes: the slot size for non-blob types (text: size + 1), 0 for blobs.
  int32_t FieldSize = 0;
  // False for a field that takes no part in reading or writing.
  bool Active = true;

  bool IsBlob() const { return IsBlobType(FieldType); }
  // The blob stream for a blob item (null when it has none).
  TOptimBlobStream* BlobStream() const;
  // The blob stream's bytes for a blob item, else Buffer.
  void* DataPtr() const;
  // The value as display text; empty when it cannot be converted.
  std::string AsText() const;
  // Appends AsText() to out, without a string of its own.
  void AppendText(std::string& out) const;
};

class TFieldBuffers {
 public:
  // Appends an item. For a blob type, data is the address of the record-buffer
  // place holding the blob stream pointer (TOptimBlobStream*), and the item
  // takes that stream; for other types the item points at data.
  TFieldBufferItem& Add(void* data, int32_t fieldType, int32_t fieldSize);
  // Appends a blob item holding stream directly.
  TFieldBufferItem& AddBlob(TOptimBlobStream* stream, int32_t fieldType);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TFieldBufferItem& Items(int32_t i) const { return *items_.at(static_cast<size_t>(i)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TFieldBufferItem>> items_;
};

}  // namespace engine
