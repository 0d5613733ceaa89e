// Filter texts over table-layer records for moviro-db.
#include "RecordFilter.h"

#include <cstring>
#include <sstream>

#include "Command.h"
#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "platform/Locale.h"

namespace moviro_db {

// Words are matched exactly, blanks included, so " no-partial" with a leading space is refused.
// Empty pieces are skipped: an empty text or a stray comma gives no error and sets nothing.
engine::TFilterOptions ParseFilterOptions(const std::string& text) {
  engine::TFilterOptions options = 0;
  std::stringstream words(text);
  std::string word;
  while (std::getline(words, word, ',')) {
    if (word == "case-insensitive")
      options |= engine::foCaseInsensitive;
    else if (word == "no-partial")
      options |= engine::foNoPartialCompare;
    else if (!word.empty())
      throw EUsage("--filter-options takes case-insensitive and no-partial, not \"" + word + "\"");
  }
  return options;
}

RecordFilter::RecordFilter(engine::TTinyTableIO& table, engine::TRecordImage& record,
                           const std::string& text, engine::TFilterOptions options)
    : table_(table), record_(record), options_(options) {
  // Running sum of the slot sizes: slots of 4, 0 and 8 bytes get the offsets 0, 4 and 4, and size
  // ends at 12.
  int32_t size = 0;
  for (int32_t f = 0; f < record_.FieldCount(); ++f) {
    offsets_.push_back(size);
    size += static_cast<int32_t>(record_.Slot(f).size());
  }
  // The extra byte keeps the buffer from being empty, even when the slots add up to 0 bytes.
  buffer_.assign(static_cast<size_t>(size) + 1, 0);
  // The parser calls back into this object, so it is created after offsets_ and buffer_ are
  // filled. The cast is made here because the base class is private and make_unique could not
  // convert to it.
  parser_ = std::make_unique<engine::TFilterParser>(static_cast<engine::TFilterDataset&>(*this),
                                                    platform::UserLocale());
  parser_->Parse(text);
}

// The slots are copied again on each call, since the image is refilled for each record. Blob
// fields are not served from this buffer but through FilterBlobText.
bool RecordFilter::Accepts() {
  for (int32_t f = 0; f < record_.FieldCount(); ++f) {
    const std::vector<uint8_t>& slot = record_.Slot(f);
    if (!slot.empty())
      std::memcpy(buffer_.data() + offsets_[static_cast<size_t>(f)], slot.data(), slot.size());
  }
  return parser_->Evaluate(options_);
}

engine::TFilterField RecordFilter::FilterField(std::string_view name) {
  const int32_t f = table_.FieldDefs().IndexOf(std::string(name));
  if (f < 0) engine::DatabaseErrorFmt(engine::msg::kFieldNotFound, name);
  engine::TFilterField field;
  field.Index = f;
  field.FieldType = static_cast<engine::TFieldType>(table_.FieldDefs().Items(f).FieldType);
  field.DataSize = static_cast<int32_t>(record_.Slot(f).size());
  return field;
}

int32_t RecordFilter::FilterFieldOffset(int32_t fieldIndex) {
  return offsets_.at(static_cast<size_t>(fieldIndex));
}

const uint8_t* RecordFilter::FilterRecordBuffer() {
  return buffer_.data();
}

// A field without a blob stream gives an empty text. Otherwise the text ends at the first NUL or
// at the blob's size, whichever comes first, so a blob without a terminator is not read past its
// end.
void RecordFilter::FilterBlobText(int32_t fieldIndex, std::string& text) {
  text.clear();
  engine::TOptimBlobStream* blob = record_.Blob(fieldIndex);
  if (!blob) return;
  const int64_t size = blob->Size();
  const char* bytes = reinterpret_cast<const char*>(blob->Memory());
  text.assign(bytes, strnlen(bytes, static_cast<size_t>(size)));
}

}  // namespace moviro_db
