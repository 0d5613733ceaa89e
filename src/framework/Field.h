// TField and its typed classes: one field of a dataset, reading and writing its
// value in the dataset's current record buffer through the dataset, with typed
// access (AsString, AsInteger, ...) and conversions between the types. TFields
// is the dataset's owned list of them. Used on the dataset's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // The field named name (ASCII case ignored), null when none.
  TField* FindField(const std::string& name) const;
  // The data field bound to definition number fieldNo, null when none.
  TField* FieldByNumber(int32_t fieldNo) const;
  int32_t IndexOf(const TField* field) const;

 private:
  std::vector<std::unique_ptr<TField>> fields_;
  // Names compare with ASCII case ignored, looked up without a copy.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, TField*, NameHash, NameEqual> byName_;
};

}  // namespace framework
