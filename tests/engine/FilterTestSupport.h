// A record of typed fields in one contiguous buffer, as a dataset exposes it to
// its filter parser, for the filter tests, the differential test and the fuzz
// target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DatabaseError.h"
#include "engine/FieldBuffers.h"
#include "engine/FilterParser.h"

namespace testsupport {

class FilterRecord : public engine::TFilterDataset {
 public:
  // Adds a field; text fields take size characters (size + 1 bytes), blobs keep
  // their text beside the buffer.
  int32_t AddField(std::string name, engine::TFieldType type, int32_t size = 0) {
    Field f;
    f.name = std::move(name);
    f.type = type;
    f.offset = static_cast<int32_t>(buffer_.size());
    if (engine::IsBlobType(type))
      f.dataSize = 0;
    else if (engine::IsStringType(type))
      f.dataSize = size + 1;
    else if (type == engine::ftBoolean || type == engine::ftSmallint || type == engine::ftWord)
      f.dataSize = 2;
    else if (type == engine::ftLargeint || type == engine::ftFloat || type == engine::ftCurrency ||
             type == engine::ftDateTime)
      f.dataSize = 8;
    else
      f.dataSize = 4;
    buffer_.resize(buffer_.size() + static_cast<size_t>(f.dataSize));
    fields_.push_back(f);
    return static_cast<int32_t>(fields_.size() - 1);
  }

  template <typename T>
  void Set(int32_t field, T value) {
    std::memcpy(buffer_.data() + fields_[static_cast<size_t>(field)].offset, &value, sizeof value);
  }
  void SetText(int32_t field, std::string_view text) {
    Field& f = fields_[static_cast<size_t>(field)];
    if (engine::IsBlobType(f.type)) {
      f.blob.assign(text);
      return;
    }
    uint8_t* p = buffer_.data() + f.offset;
    std::memset(p, 0, static_cast<size_t>(f.dataSize));
    std::memcpy(p, text.data(), std::min(text.size(), static_cast<size_t>(f.dataSize - 1)));
  }
  void Clear() { std::fill(buffer_.begin(), buffer_.end(), 0); }
  // The whole record buffer, for setting raw bytes.
  std::vector<uint8_t>& Buffer() { return buffer_; }
  // Evaluation sees no record buffer while this is off.
  void SetHasBuffer(bool on) { hasBuffer_ = on; }

  engine::TFilterField FilterField(std::string_view name) override {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].name == name)
        return {static_cast<int32_t>(i), fields_[i].type, fields_[i].dataSize};
    engine::DatabaseErrorFmt("Field '%s' not found", name);
  }
  int32_t FilterFieldOffset(int32_t index) override {
    return fields_[static_cast<size_t>(index)].offset;
  }
  const uint8_t* FilterRecordBuffer() override { return hasBuffer_ ? buffer_.data() : nullptr; }
  void FilterBlobText(int32_t index, std::string& text) override {
    text = fields_[static_cast<size_t>(index)].blob;
  }

 private:
  struct Field {
    std::string name;
    engine::TFieldType type;
    int32_t offset;
    int32_t dataSize;
    std::string blob;
  };
  std::vector<Field> fields_;
  std::vector<uint8_t> buffer_;
  bool hasBuffer_ = true;
};

}  // namespace testsupport
