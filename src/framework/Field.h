// TField and its typed classes: one field of a dataset, reading and writing its
// value in the dataset's current record buffer through the dataset, with typed
// access (AsString, AsInteger, ...) and conversions between the types. TFields
// is the dataset's owned list of them. Used on the dataset's thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/DateTime.h"
#include "framework/FieldTypes.h"
#include "framework/Variant.h"

namespace framework {

class TDataSet;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

class TField {
 public:
  TField(TFieldType dataType, int32_t size);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name) { fieldName_ = name; }
  TFieldType DataType() const { return dataType_; }
  int32_t Size() const { return size_; }
  // 1-based number of the field definition a data field is bound to; calculated
  // and lookup fields have a number of 0 or less.
  int32_t FieldNo() const { return fieldNo_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
  bool Calculated() const { return fieldKind_ == fkCalculated || fieldKind_ == fkLookup; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  // Offset of a calculated field's has-value byte in the calculated-fields area.
  int32_t Offset() const { return offset_; }
  // Bytes of the value in a record buffer.
  virtual int32_t DataSize() const;
  virtual bool IsBlob() const { return false; }

  // Copies the value into buffer (when given); false when the field is null.
  // nativeFormat false asks for the conversion to the framework's value form.
  bool GetData(void* buffer, bool nativeFormat = true) const;
  // Stores the value from buffer; a null buffer clears the field.
  void SetData(const void* buffer, bool nativeFormat = true);
  bool IsNull() const;
  void Clear() { SetData(nullptr); }

  virtual std::string AsString() const;
  virtual int32_t AsInteger() const;
  virtual int64_t AsLargeInt() const;
  virtual double AsFloat() const;
  virtual bool AsBoolean() const;
  virtual TDateTime AsDateTime() const;
  virtual TVariant AsVariant() const;
  virtual void SetAsString(const std::string& value);
  virtual void SetAsInteger(int32_t value);
  virtual void SetAsLargeInt(int64_t value);
  virtual void SetAsFloat(double value);
  virtual void SetAsBoolean(bool value);
  virtual void SetAsDateTime(TDateTime value);
  // Null clears; other values go through the typed setter of their kind.
  virtual void SetAsVariant(const TVariant& value);

  // Called after the value changed, and before a new value is stored.
  std::function<void(TField&)> OnChange;
  std::function<void(TField&)> OnValidate;

 protected:
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void ConvertError(const std::string& text, const char* typeName) const;

 private:
  friend class TDataSet;
  friend class TFields;
  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  TFieldType dataType_;
  int32_t size_;
  int32_t fieldNo_ = 0;
  TFieldKind fieldKind_ = fkData;
  bool readOnly_ = false;
  bool required_ = false;
  int32_t offset_ = 0;
};

// ftString, ftFixedChar, ftWideString, ftGuid: zero-terminated text of up to Size bytes.
class TStringField : public TField {
 public:
  explicit TStringField(int32_t size, TFieldType type = ftString) : TField(type, size) {}
  int32_t DataSize() const override { return Size() + 1; }
  std::string AsString() const override;
  int32_t AsInteger() const override;
  int64_t AsLargeInt() const override;
  double AsFloat() const override;
  bool AsBoolean() const override;
  TDateTime AsDateTime() const override;
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
  void SetAsInteger(int32_t value) override;
  void SetAsLargeInt(int64_t value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsDateTime(TDateTime value) override;
};

// ftSmallint, ftInteger, ftWord, ftAutoInc.
class TIntegerField : public TField {
 public:
  explicit TIntegerField(TFieldType type = ftInteger) : TField(type, 0) {}
  int32_t DataSize() const override;
  std::string AsString() const override;
  int32_t AsInteger() const override;
  int64_t AsLargeInt() const override { return AsInteger(); }
  double AsFloat() const override { return AsInteger(); }
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
  void SetAsInteger(int32_t value) override;
  void SetAsLargeInt(int64_t value) override;
  void SetAsFloat(double value) override;

 private:
  // The value of the field's record form at data.
  int32_t ValueOf(const uint8_t* data) const;
};

class TLargeintField : public TField {
 public:
  TLargeintField() : TField(ftLargeint, 0) {}
  int32_t DataSize() const override { return 8; }
  std::string AsString() const override;
  int32_t AsInteger() const override;
  int64_t AsLargeInt() const override;
  double AsFloat() const override { return static_cast<double>(AsLargeInt()); }
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
  void SetAsInteger(int32_t value) override { SetAsLargeInt(value); }
  void SetAsLargeInt(int64_t value) override;
  void SetAsFloat(double value) override;
};

// ftFloat and ftCurrency: an 8-byte float.
class TFloatField : public TField {
 public:
  explicit TFloatField(TFieldType type = ftFloat) : TField(type, 0) {}
  int32_t DataSize() const override { return 8; }
  std::string AsString() const override;
  int32_t AsInteger() const override;
  int64_t AsLargeInt() const override;
  double AsFloat() const override;
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
  void SetAsInteger(int32_t value) override { SetAsFloat(value); }
  void SetAsLargeInt(int64_t value) override { SetAsFloat(static_cast<double>(value)); }
  void SetAsFloat(double value) override;
};

// A 2-byte word, 0 = false.
class TBooleanField : public TField {
 public:
  TBooleanField() : TField(ftBoolean, 0) {}
  int32_t DataSize() const override { return 2; }
  std::string AsString() const override;
  bool AsBoolean() const override;
  int32_t AsInteger() const override { return AsBoolean() ? 1 : 0; }
  int64_t AsLargeInt() const override { return AsInteger(); }
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
  void SetAsBoolean(bool value) override;
  void SetAsInteger(int32_t value) override { SetAsBoolean(value != 0); }
  void SetAsLargeInt(int64_t value) override { SetAsBoolean(value != 0); }
};

// ftDate, ftTime, ftDateTime: values pass as TDateTime; the dataset converts
// them to and from its record form.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TFieldType type = ftDateTime) : TField(type, 0) {}
  int32_t DataSize() const override;
  std::string AsString() const override;
  double AsFloat() const override { return AsDateTime(); }
  TDateTime AsDateTime() const override;
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  void SetAsDateTime(TDateTime value) override;
};

// Blob types: the bytes are read and written through the dataset's blob access.
class TBlobField : public TField {
 public:
  explicit TBlobField(TFieldType type = ftBlob) : TField(type, 0) {}
  int32_t DataSize() const override { return 0; }
  bool IsBlob() const override { return true; }
  std::string AsString() const override;
  TVariant AsVariant() const override;
  void SetAsString(const std::string& value) override;
};

// A field object of the class that suits type.
std::unique_ptr<TField> CreateField(TFieldType type, int32_t size);

// The fields of a dataset in field order, owned.
class TFields {
 public:
  int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
  TField& operator[](int32_t i) const { return *fields_.at(static_cast<size_t>(i)); }
  TField& Add(std::unique_ptr<TField> field);
  void Clear();
  // The field named name (ASCII case ignored), null when none. Inline: it
  // runs for every field read by name.
  TField* FindField(std::string_view name) const {
    if (mask_ == 0) return nullptr;
    const NameSlot& slot = byName_[SlotOf(name, NameHash(name))];
    return slot.field;
  }
  // The data field bound to definition number fieldNo, null when none.
  TField* FieldByNumber(int32_t fieldNo) const;
  int32_t IndexOf(const TField* field) const;

 private:
  std::vector<std::unique_ptr<TField>> fields_;
  // The names, open-addressed in a power-of-two table at most half full; a
  // slot keeps the name the field had when it was added.
  struct NameSlot {
    size_t hash = 0;
    TField* field = nullptr;
    std::string name;
  };
  template <typename T>
  static T LoadWord(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // Spreads every bit of x over the low bits, which pick a name's slot.
  static uint64_t MixName(uint64_t x) {
    x *= 0x9E3779B97F4A7C15ull;
    return x ^ (x >> 32);
  }
  // Setting bit 5 of every byte gives both cases of a letter one value (and
  // joins a few other pairs, which SameName tells apart). Names are short:
  // they are read in whole words, the last word overlapping the one before.
  static size_t NameHash(std::string_view name) {
    constexpr uint64_t kFold = 0x2020202020202020ull;
    const char* p = name.data();
    const size_t n = name.size();
    uint64_t h = MixName(n + 1);
    if (n >= 8) {
      for (size_t i = 0; i + 8 < n; i += 8) h = MixName(h ^ (LoadWord<uint64_t>(p + i) | kFold));
      h = MixName(h ^ (LoadWord<uint64_t>(p + n - 8) | kFold));
    } else if (n >= 4) {
      const uint64_t word = uint64_t{LoadWord<uint32_t>(p)} << 32 | LoadWord<uint32_t>(p + n - 4);
      h = MixName(h ^ (word | kFold));
    } else if (n > 0) {
      const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
      h = MixName(h ^ ((byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1)) | 0x202020u));
    }
    return static_cast<size_t>(h);
  }
  // Names equal with ASCII case ignored; the bytes are tried first, as a name
  // is nearly always written the way the field was named.
  static bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return SameBytes(a.data(), b.data(), a.size()) || SameNameIgnoringCase(a, b);
  }
  // memcmp(a, b, n) == 0, in words for the lengths names have.
  static bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16)
      return LoadWord<uint64_t>(a) == LoadWord<uint64_t>(b) &&
             LoadWord<uint64_t>(a + n - 8) == LoadWord<uint64_t>(b + n - 8);
    if (n >= 4 && n < 8)
      return LoadWord<uint32_t>(a) == LoadWord<uint32_t>(b) &&
             LoadWord<uint32_t>(a + n - 4) == LoadWord<uint32_t>(b + n - 4);
    return n == 0 || std::memcmp(a, b, n) == 0;
  }
  static bool SameNameIgnoringCase(std::string_view a, std::string_view b);
  // Where name is, or the empty slot where it would go.
  size_t SlotOf(std::string_view name, size_t hash) const {
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const NameSlot& slot = byName_[i];
      if (!slot.field || (slot.hash == hash && SameName(slot.name, name))) return i;
    }
  }
  std::vector<NameSlot> byName_;
  size_t mask_ = 0;  // byName_.size() - 1, 0 while empty
  size_t nameCount_ = 0;
};

}  // namespace framework
