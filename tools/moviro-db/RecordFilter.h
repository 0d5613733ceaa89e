// A filter text of the engine's filter language applied to the records of a
// table read through the table layer (dump --filter), and the parsing of
// --filter-options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/FilterParser.h"
#include "engine/RecordImage.h"
#include "engine/TinyTableIO.h"

namespace moviro_db {

// "case-insensitive,no-partial" (either, both or empty) to filter options;
// EUsage for any other word.
engine::TFilterOptions ParseFilterOptions(const std::string& text);

class RecordFilter : private engine::TFilterDataset {
 public:
  // Parses text against table's fields (the engine's errors for a bad text);
  // record is the image records are read into and must outlive the filter.
  RecordFilter(engine::TTinyTableIO& table, engine::TRecordImage& record, const std::string& text,
               engine::TFilterOptions options);
  // Whether the record now in the image passes.
  bool Accepts();

 private:
  engine::TFilterField FilterField(std::string_view name) override;
  int32_t FilterFieldOffset(int32_t fieldIndex) override;
  const uint8_t* FilterRecordBuffer() override;
  void FilterBlobText(int32_t fieldIndex, std::string& text) override;

  engine::TTinyTableIO& table_;
  engine::TRecordImage& record_;
  engine::TFilterOptions options_;
  std::vector<int32_t> offsets_;
  std::vector<uint8_t> buffer_;  // the image's slots side by side
  std::unique_ptr<engine::TFilterParser> parser_;
};

}  // namespace moviro_db
