// Fuzz target: parse a filter text and evaluate it over a record of every value
// type. The first byte picks the filter options and the locale (decimal comma,
// character set), the next kRecordBytes bytes are the record buffer as they
// come, the rest is the text. Any outcome but a result, a database error or a
// conversion error is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FilterTestSupport.h"
#include "engine/ConvertError.h"
#include "engine/DatabaseError.h"
#include "engine/FilterParser.h"
#include "platform/doubles/FixedLocale.h"

namespace {

using namespace engine;

struct Record : testsupport::FilterRecord {
  Record() {
    AddField("name", ftString, 20);
    AddField("age", ftInteger);
    AddField("level", ftSmallint);
    AddField("w", ftWord);
    AddField("big", ftLargeint);
    AddField("price", ftFloat);
    AddField("cur", ftCurrency);
    AddField("flag", ftBoolean);
    AddField("d", ftDate);
    AddField("t", ftTime);
    AddField("dt", ftDateTime);
    SetText(AddField("memo", ftMemo), "memo text");
    AddField("id", ftAutoInc);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Record record;
  std::vector<uint8_t>& buffer = record.Buffer();
  const uint8_t config = size > 0 ? data[0] : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  std::fill(buffer.begin(), buffer.end(), 0);
  const size_t recordBytes = std::min(size, buffer.size());
  if (recordBytes > 0) std::memcpy(buffer.data(), data, recordBytes);
  data += recordBytes;
  size -= recordBytes;

  platform::FixedLocale locale;
  if (config & 4) locale.SetDecimalSeparator(',');
  switch ((config >> 3) & 3) {
    case 1:
      locale.SetCharSet(platform::FixedLocale::CharSet::kDoubleByte);
      break;
    case 2:
      locale.SetCharSet(platform::FixedLocale::CharSet::kUtf8);
      break;
    case 3:
      locale.SetJapanese(true);
      break;
    default:
      break;
  }
  TFilterParser parser(record, locale);
  try {
    parser.Parse(std::string(reinterpret_cast<const char*>(data), size));
    parser.Evaluate(static_cast<TFilterOptions>(config & 3));
    parser.Evaluate(static_cast<TFilterOptions>(~config & 3));
  } catch (const EDatabaseError&) {
  } catch (const EConvertError&) {
  }
  return 0;
}
