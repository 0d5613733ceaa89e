// Field objects: typed access to a field's value through its dataset.
#include "framework/Field.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Text.h"
#include "framework/DBErrors.h"
#include "framework/DataSet.h"

namespace framework {

namespace {

// Converts between typed values and the raw bytes a dataset holds for a field. Readers have
// GetData fill a local buffer and take a false result as null; writers check and pack the value,
// then pass it to SetData, which tests the dataset's state before handing it on. The base class
// refuses each conversion, and field classes override those they support. Blob fields bypass this
// path and exchange their bytes with the dataset directly. CreateField picks the class for a field
// type, and TFields owns the fields and finds them by name through a hash table.
template <typename T>
T Load(const uint8_t* p) {
  T v;
  // Copying the bytes avoids reading through a pointer that may not be aligned for T.
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string FloatText(double v) {
  char text[40];
  // Fifteen digits hide binary noise, so 0.1 prints as 0.1; the last bits of a value may not
  // survive a trip through text.
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// Accepts a decimal number with blanks or control characters around it, and sets value just on
// success.
bool ParseInt64(const std::string& text, int64_t& value) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= 32) --b;
  // Blank text is a failure, not zero.
  if (a == b) return false;
  const std::string t = text.substr(a, b - a);
  // strtoll reports overflow through errno but does not reset it, so an old error would look like
  // a new one.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // The end test refuses text with a remainder, such as "12a".
  if (errno != 0 || end != t.c_str() + t.size()) return false;
  value = v;
  return true;
}

bool ParseFloat(const std::string& text, double& value) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= 32) --b;
  if (a == b) return false;
  const std::string t = text.substr(a, b - a);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // strtod also accepts "inf" and "nan" and turns 1e999 into infinity; the finite test refuses
  // these.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseBool(const std::string& text, bool& value) {
  if (SameText(text, "true") || SameText(text, "t") || SameText(text, "yes") || text == "1") {
    value = true;
    return true;
  }
  if (SameText(text, "false") || SameText(text, "f") || SameText(text, "no") || text == "0" ||
      text.empty()) {
    value = false;
    return true;
  }
  return false;
}

}  // namespace

// --- TField

TField::TField(TFieldType dataType, int32_t size) : dataType_(dataType), size_(size) {}

int32_t TField::DataSize() const {
  return 0;
}

bool TField::GetData(void* buffer, bool nativeFormat) const {
  // The field has no storage of its own, so each read and write needs a dataset.
  if (!dataSet_) DatabaseErrorFmt(kFieldNoDataSet, fieldName_);
  return dataSet_->GetFieldData(*this, buffer, nativeFormat);
}

void TField::SetData(const void* buffer, bool nativeFormat) {
  if (!dataSet_) DatabaseErrorFmt(kFieldNoDataSet, fieldName_);
  const TDataSetState state = dataSet_->State();
  // While calculated fields are being computed, just a calculated field may be written.
  const bool writable = state == dsEdit || state == dsInsert || state == dsSetKey ||
                        state == dsFilter || state == dsNewValue ||
                        (state == dsCalcFields && Calculated());
  if (!writable) DatabaseError(kNotEditing);
  // The read-only flag does not apply in dsSetKey and dsFilter.
  if (readOnly_ && state != dsSetKey && state != dsFilter)
    DatabaseErrorFmt(kFieldReadOnly, fieldName_);
  // Runs before the value is stored, so an exception from the handler leaves the dataset's value
  // as it was.
  if (OnValidate && state != dsCalcFields && state != dsFilter) OnValidate(*this);
  dataSet_->SetFieldData(*this, buffer, nativeFormat);
}

bool TField::IsNull() const {
  // A null buffer asks just whether there is a value.
  return !GetData(nullptr);
}

void TField::AccessError(const char* typeName) const {
  DatabaseError(FormatMessage(kFieldAccess, fieldName_, typeName));
}

void TField::ConvertError(const std::string& text, const char* typeName) const {
  DatabaseError(FormatMessage(kInvalidValue, text, typeName));
}

// The defaults from here on have no return statement and rely on AccessError leaving by exception.
std::string TField::AsString() const {
  AccessError("String");
}
int32_t TField::AsInteger() const {
  AccessError("Integer");
}
int64_t TField::AsLargeInt() const {
  AccessError("LargeInt");
}
double TField::AsFloat() const {
  AccessError("Float");
}
bool TField::AsBoolean() const {
  AccessError("Boolean");
}
TDateTime TField::AsDateTime() const {
  AccessError("DateTime");
}
TVariant TField::AsVariant() const {
  AccessError("Variant");
}
void TField::SetAsString(const std::string&) {
  AccessError("String");
}
void TField::SetAsInteger(int32_t) {
  AccessError("Integer");
}
void TField::SetAsLargeInt(int64_t) {
  AccessError("LargeInt");
}
void TField::SetAsFloat(double) {
  AccessError("Float");
}
void TField::SetAsBoolean(bool) {
  AccessError("Boolean");
}
void TField::SetAsDateTime(TDateTime) {
  AccessError("DateTime");
}

// Dispatches on the type the variant holds. A TDateTime is a double and so takes the SetAsFloat
// branch.
void TField::SetAsVariant(const TVariant& value) {
  if (VarIsNull(value)) {
    Clear();
  } else if (auto* b = std::get_if<bool>(&value)) {
    SetAsBoolean(*b);
  } else if (auto* i = std::get_if<int32_t>(&value)) {
    SetAsInteger(*i);
  } else if (auto* l = std::get_if<int64_t>(&value)) {
    SetAsLargeInt(*l);
  } else if (auto* d = std::get_if<double>(&value)) {
    SetAsFloat(*d);
  } else {
    SetAsString(std::get<std::string>(value));
  }
}

// --- TStringField

std::string TStringField::AsString() const {
  // Most texts fit the stack buffer; longer ones get a heap one.
  char small[256];
  std::vector<char> large;
  // One byte more than the stored size; a DataSize of 255 still fits the stack buffer, 256 does
  // not.
  const size_t need = static_cast<size_t>(DataSize()) + 1;
  char* buf = small;
  if (need > sizeof small) {
    large.resize(need);
    buf = large.data();
  }
  buf[0] = 0;
  if (!GetData(buf)) return {};
  // Bounded by Size(), since a text that fills the field need not end in a zero.
  return std::string(buf, strnlen(buf, static_cast<size_t>(Size())));
}

int32_t TStringField::AsInteger() const {
  const int64_t v = AsLargeInt();
  // The narrowing is checked, so 3000000000 raises an error and does not wrap.
  if (v < INT32_MIN || v > INT32_MAX) ConvertError(AsString(), "integer");
  return static_cast<int32_t>(v);
}

int64_t TStringField::AsLargeInt() const {
  const std::string text = AsString();
  int64_t v = 0;
  if (!ParseInt64(text, v)) ConvertError(text, "integer");
  return v;
}

double TStringField::AsFloat() const {
  const std::string text = AsString();
  double v = 0;
  if (!ParseFloat(text, v)) ConvertError(text, "floating point");
  return v;
}

bool TStringField::AsBoolean() const {
  const std::string text = AsString();
  bool v = false;
  if (!ParseBool(text, v)) ConvertError(text, "boolean");
  return v;
}

TDateTime TStringField::AsDateTime() const {
  const std::string text = AsString();
  TDateTime v = 0;
  if (!TryStrToDateTime(text, v)) ConvertError(text, "date and time");
  return v;
}

TVariant TStringField::AsVariant() const {
  // Asked separately because AsString returns an empty text for null as well.
  if (IsNull()) return TNull{};
  return AsString();
}

void TStringField::SetAsString(const std::string& value) {
  // Zero filling ends a short text and leaves no stray bytes behind it. A text longer than Size()
  // is cut without an error, and the copy relies on DataSize() being no less than Size(). Empty
  // text is stored as text here, while the numeric, boolean and date fields turn it into null.
  std::vector<char> buf(static_cast<size_t>(DataSize()), 0);
  std::memcpy(buf.data(), value.data(), std::min(value.size(), static_cast<size_t>(Size())));
  SetData(buf.data());
}

void TStringField::SetAsInteger(int32_t value) {
  SetAsString(std::to_string(value));
}
void TStringField::SetAsLargeInt(int64_t value) {
  SetAsString(std::to_string(value));
}
void TStringField::SetAsFloat(double value) {
  SetAsString(FloatText(value));
}
void TStringField::SetAsBoolean(bool value) {
  SetAsString(value ? "True" : "False");
}
void TStringField::SetAsDateTime(TDateTime value) {
  SetAsString(DateTimeToStr(value));
}

// --- TIntegerField

int32_t TIntegerField::DataSize() const {
  return DataType() == ftSmallint || DataType() == ftWord ? 2 : 4;
}

// The type decides how two bytes widen: FF FF is -1 for ftSmallint and 65535 for ftWord.
int32_t TIntegerField::ValueOf(const uint8_t* data) const {
  switch (DataType()) {
    case ftSmallint:
      return Load<int16_t>(data);
    case ftWord:
      return Load<uint16_t>(data);
    default:
      return Load<int32_t>(data);
  }
}

int32_t TIntegerField::AsInteger() const {
  uint8_t buf[4] = {};
  // Null reads as 0 here and as empty text in AsString; IsNull or AsVariant tells it from a real
  // zero.
  if (!GetData(buf)) return 0;
  return ValueOf(buf);
}

std::string TIntegerField::AsString() const {
  uint8_t buf[4] = {};
  if (!GetData(buf)) return {};
  return std::to_string(ValueOf(buf));
}

TVariant TIntegerField::AsVariant() const {
  if (IsNull()) return TNull{};
  return AsInteger();
}

void TIntegerField::SetAsInteger(int32_t value) {
  int32_t lo = INT32_MIN, hi = INT32_MAX;
  if (DataType() == ftSmallint) lo = INT16_MIN, hi = INT16_MAX;
  if (DataType() == ftWord) lo = 0, hi = UINT16_MAX;
  // Checked against the stored width, so 70000 in an ftWord field raises an error that quotes the
  // range 0 to 65535.
  if (value < lo || value > hi)
    DatabaseError(FormatMessage(FormatMessage(kFieldRange, std::to_string(value), FieldName()),
                                std::to_string(lo) + " to " + std::to_string(hi)));
  uint8_t buf[4];
  if (DataSize() == 2) {
    // The range is already checked, so the low 16 bits are exact for both types; -1 is stored as
    // FFFF and reads back as -1 from ftSmallint.
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(buf, &v, 2);
  } else {
    std::memcpy(buf, &value, 4);
  }
  SetData(buf);
}

void TIntegerField::SetAsLargeInt(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) ConvertError(std::to_string(value), "integer");
  SetAsInteger(static_cast<int32_t>(value));
}

void TIntegerField::SetAsFloat(double value) {
  const double r = std::round(value);
  // Written as a negated range test so that NaN, which fails each comparison, is refused too.
  // Halves round away from zero: 2.5 becomes 3.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) ConvertError(FloatText(value), "integer");
  SetAsInteger(static_cast<int32_t>(r));
}

void TIntegerField::SetAsString(const std::string& value) {
  // Empty text clears the field to null and is not parsed.
  if (value.empty()) return Clear();
  int64_t v = 0;
  if (!ParseInt64(value, v) || v < INT32_MIN || v > INT32_MAX) ConvertError(value, "integer");
  SetAsInteger(static_cast<int32_t>(v));
}

// --- TLargeintField

int64_t TLargeintField::AsLargeInt() const {
  uint8_t buf[8] = {};
  if (!GetData(buf)) return 0;
  return Load<int64_t>(buf);
}

int32_t TLargeintField::AsInteger() const {
  const int64_t v = AsLargeInt();
  if (v < INT32_MIN || v > INT32_MAX) ConvertError(std::to_string(v), "integer");
  return static_cast<int32_t>(v);
}

std::string TLargeintField::AsString() const {
  uint8_t buf[8];
  // The buffer may stay uninitialised because it is read just after GetData reports a value.
  if (!GetData(buf)) return {};
  return std::to_string(Load<int64_t>(buf));
}

TVariant TLargeintField::AsVariant() const {
  if (IsNull()) return TNull{};
  return AsLargeInt();
}

void TLargeintField::SetAsLargeInt(int64_t value) {
  SetData(&value);
}

void TLargeintField::SetAsFloat(double value) {
  const double r = std::round(value);
  // The bounds lie slightly inside the 64-bit range, whose upper end a double cannot hold exactly,
  // so the cast below cannot overflow.
  if (!(r >= -9.2e18 && r <= 9.2e18)) ConvertError(FloatText(value), "integer");
  SetAsLargeInt(static_cast<int64_t>(r));
}

void TLargeintField::SetAsString(const std::string& value) {
  if (value.empty()) return Clear();
  int64_t v = 0;
  if (!ParseInt64(value, v)) ConvertError(value, "integer");
  SetAsLargeInt(v);
}

// --- TFloatField

double TFloatField::AsFloat() const {
  uint8_t buf[8] = {};
  if (!GetData(buf)) return 0;
  return Load<double>(buf);
}

int32_t TFloatField::AsInteger() const {
  // Rounds first and then tests the range, so the limit applies to the number that is returned.
  const double r = std::round(AsFloat());
  if (!(r >= INT32_MIN && r <= INT32_MAX)) ConvertError(FloatText(r), "integer");
  return static_cast<int32_t>(r);
}

int64_t TFloatField::AsLargeInt() const {
  const double r = std::round(AsFloat());
  if (!(r >= -9.2e18 && r <= 9.2e18)) ConvertError(FloatText(r), "integer");
  return static_cast<int64_t>(r);
}

std::string TFloatField::AsString() const {
  uint8_t buf[8];
  if (!GetData(buf)) return {};
  return FloatText(Load<double>(buf));
}

TVariant TFloatField::AsVariant() const {
  if (IsNull()) return TNull{};
  return AsFloat();
}

void TFloatField::SetAsFloat(double value) {
  SetData(&value);
}

void TFloatField::SetAsString(const std::string& value) {
  if (value.empty()) return Clear();
  double v = 0;
  if (!ParseFloat(value, v)) ConvertError(value, "floating point");
  SetAsFloat(v);
}

// --- TBooleanField

bool TBooleanField::AsBoolean() const {
  uint8_t buf[2] = {};
  if (!GetData(buf)) return false;
  // Stored in two bytes, where any nonzero value reads as true; SetAsBoolean writes 1.
  return Load<uint16_t>(buf) != 0;
}

std::string TBooleanField::AsString() const {
  uint8_t buf[2];
  if (!GetData(buf)) return {};
  return Load<uint16_t>(buf) != 0 ? "True" : "False";
}

TVariant TBooleanField::AsVariant() const {
  if (IsNull()) return TNull{};
  return AsBoolean();
}

void TBooleanField::SetAsBoolean(bool value) {
  const uint16_t v = value ? 1 : 0;
  SetData(&v);
}

void TBooleanField::SetAsString(const std::string& value) {
  bool v = false;
  // Tested before ParseBool, which would take empty text as false and not as null.
  if (value.empty()) return Clear();
  if (!ParseBool(value, v)) ConvertError(value, "boolean");
  SetAsBoolean(v);
}

// --- TDateTimeField

int32_t TDateTimeField::DataSize() const {
  // This is the stored size; AsDateTime and SetAsDateTime use an 8-byte double for all three
  // types.
  return DataType() == ftDateTime ? 8 : 4;
}

TDateTime TDateTimeField::AsDateTime() const {
  double v = 0;
  // Passing false asks for a TDateTime and not the stored form, which for a date or time field is
  // just 4 bytes.
  if (!GetData(&v, false)) return 0;
  return v;
}

std::string TDateTimeField::AsString() const {
  if (IsNull()) return {};
  const TDateTime v = AsDateTime();
  // The type picks the form, so a date field never shows a time and a time field never shows a
  // date.
  if (DataType() == ftDate) return DateToStr(v);
  if (DataType() == ftTime) return TimeToStr(v);
  return DateTimeToStr(v);
}

TVariant TDateTimeField::AsVariant() const {
  if (IsNull()) return TNull{};
  return AsDateTime();
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  SetData(&value, false);
}

void TDateTimeField::SetAsString(const std::string& value) {
  if (value.empty()) return Clear();
  TDateTime v = 0;
  if (!TryStrToDateTime(value, v)) ConvertError(value, "date and time");
  SetAsDateTime(v);
}

// --- TBlobField

std::string TBlobField::AsString() const {
  // Repeats the dataset check because this path does not go through GetData.
  if (!DataSet()) DatabaseErrorFmt(kFieldNoDataSet, FieldName());
  return DataSet()->GetBlobBytes(const_cast<TBlobField&>(*this));
}

TVariant TBlobField::AsVariant() const {
  // Makes no null test, so the result holds text even when the blob is empty.
  return AsString();
}

void TBlobField::SetAsString(const std::string& value) {
  if (!DataSet()) DatabaseErrorFmt(kFieldNoDataSet, FieldName());
  // Goes straight to the dataset, so the state and read-only tests in SetData are not part of this
  // path.
  DataSet()->SetBlobBytes(*this, value);
}

// --- creation and the field list

std::unique_ptr<TField> CreateField(TFieldType type, int32_t size) {
  // The size matters just to the string types. An unsupported type gives null, which callers must
  // test for before TFields::Add, since that dereferences its argument.
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      return std::make_unique<TStringField>(size, type);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return std::make_unique<TIntegerField>(type);
    case ftLargeint:
      return std::make_unique<TLargeintField>();
    case ftFloat:
    case ftCurrency:
      return std::make_unique<TFloatField>(type);
    case ftBoolean:
      return std::make_unique<TBooleanField>();
    case ftDate:
    case ftTime:
    case ftDateTime:
      return std::make_unique<TDateTimeField>(type);
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
      return std::make_unique<TBlobField>(type);
    default:
      return nullptr;
  }
}

TField& TFields::Add(std::unique_ptr<TField> field) {
  TField& f = *field;
  // Reserving first means the push_back at the end cannot fail after a slot already points at the
  // field.
  fields_.reserve(fields_.size() + 1);
  const size_t hash = NameHash(f.FieldName());
  // Keeps the table at most half full, so a probe meets a free slot and ends. Sixteen slots hold 8
  // names; the ninth doubles the table to 32.
  if ((nameCount_ + 1) * 2 > byName_.size()) {
    std::vector<NameSlot> grown(std::max<size_t>(16, byName_.size() * 2));
    // The slot count is a power of two, so masking does the work of a modulo.
    const size_t mask = grown.size() - 1;
    for (NameSlot& slot : byName_) {
      if (!slot.field) continue;
      // Uses the stored hash, and needs no name comparison because the names in the table are
      // already distinct.
      size_t i = slot.hash & mask;
      while (grown[i].field) i = (i + 1) & mask;
      grown[i] = std::move(slot);
    }
    byName_ = std::move(grown);
    mask_ = byName_.size() - 1;
  }
  // A second field of the same name is only reachable by position.
  NameSlot& slot = byName_[SlotOf(f.FieldName(), hash)];
  if (!slot.field) {
    slot.name = f.FieldName();
    slot.hash = hash;
    slot.field = &f;
    // Counts distinct names, not fields; the growth test above depends on that.
    ++nameCount_;
  }
  fields_.push_back(std::move(field));
  return f;
}

void TFields::Clear() {
  // The slots hold plain pointers to fields, so they go before the fields that they point to.
  byName_.clear();
  mask_ = 0;
  nameCount_ = 0;
  fields_.clear();
}

TField* TFields::FieldByNumber(int32_t fieldNo) const {
  // The first match in list order wins, and a field of another kind is passed over even when its
  // number fits.
  for (const auto& f : fields_)
    if (f->FieldNo() == fieldNo && f->FieldKind() == fkData) return f.get();
  return nullptr;
}

bool TFields::SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Just ASCII letters are folded; other bytes must be identical.
  return base::EqualsIgnoringAsciiCase(a, b);
}

int32_t TFields::IndexOf(const TField* field) const {
  // Compares addresses, not names, so two fields of the same name keep separate positions.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].get() == field) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace framework
