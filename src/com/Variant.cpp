// VARIANT storage, copying and conversion to text.
#include "com/Variant.h"

#include <charconv>
#include <cstdio>

#include "base/Text.h"
#include "com/Automation.h"
#include "com/Dispatch.h"
#include "com/Messages.h"

namespace com {

// Holds one tagged value and turns it into text. The tag type_ tells which member counts:
// constructors set the two together, copying duplicates an array and adds an object reference,
// moving hands both over, and Clear gives them up. The As accessors throw when the tag is another
// kind, so the text functions look at the tag before reading. StringsOfArray walks an array by its
// own bounds and passes its elements through VariantToString.
std::int32_t SafeArray::UpperBound() const {
  return LowerBound + static_cast<std::int32_t>(Elements.size()) - 1;
}

const Variant& SafeArray::At(std::int32_t index) const {
  if (index < LowerBound || index > UpperBound())
    throw EComError(DISP_E_BADINDEX, std::string(kArrayIndexOutOfBounds));
  // Widened to 64 bits before subtracting, since the distance from a very low LowerBound may not
  // fit 32 bits. With LowerBound 1, index 3 reads Elements[2].
  return Elements[static_cast<std::size_t>(static_cast<std::int64_t>(index) - LowerBound)];
}

Variant::Variant(std::int32_t value) : type_(VT_I4), int_(value) {}
Variant::Variant(double value) : type_(VT_R8), double_(value) {}
Variant::Variant(bool value) : type_(VT_BOOL), bool_(value) {}
Variant::Variant(BSTR value) : type_(VT_BSTR), bstr_(std::move(value)) {}
Variant Variant::FromString(std::string_view utf8) {
  return Variant(ToBstr(utf8));
}
Variant::Variant(IDispatch* value) : type_(VT_DISPATCH), dispatch_(value) {
  if (dispatch_) dispatch_->AddRef();
}
Variant::Variant(SafeArray array)
    : type_(VT_ARRAY | VT_VARIANT), array_(std::make_unique<SafeArray>(std::move(array))) {}

Variant::Variant(const Variant& other)
    : type_(other.type_),
      int_(other.int_),
      double_(other.double_),
      bool_(other.bool_),
      bstr_(other.bstr_),
      dispatch_(other.dispatch_),
      array_(other.array_ ? std::make_unique<SafeArray>(*other.array_) : nullptr) {
  // The member copy took only the pointer, so this object adds the reference that its own Clear
  // will release.
  if (dispatch_) dispatch_->AddRef();
}

Variant::Variant(Variant&& other) noexcept
    : type_(other.type_),
      int_(other.int_),
      double_(other.double_),
      bool_(other.bool_),
      bstr_(std::move(other.bstr_)),
      dispatch_(std::exchange(other.dispatch_, nullptr)),
      array_(std::move(other.array_)) {
  // The tag must become empty too: an array tag left beside a null array_ would make AsArray
  // dereference null.
  other.type_ = VT_EMPTY;
}

// The by-value parameter already is the copy or the moved value, so swapping cannot fail,
// self-assignment does no harm, and the old contents go when the parameter is destroyed.
Variant& Variant::operator=(Variant other) noexcept {
  std::swap(type_, other.type_);
  std::swap(int_, other.int_);
  std::swap(double_, other.double_);
  std::swap(bool_, other.bool_);
  std::swap(bstr_, other.bstr_);
  std::swap(dispatch_, other.dispatch_);
  std::swap(array_, other.array_);
  return *this;
}

Variant::~Variant() {
  Clear();
}

void Variant::Clear() {
  // The member is nulled before Release runs, so code reached from the object's destruction no
  // longer finds the pointer here.
  if (dispatch_) std::exchange(dispatch_, nullptr)->Release();
  array_.reset();
  type_ = VT_EMPTY;
}

namespace {
[[noreturn]] void Mismatch(VARTYPE have, VARTYPE want) {
  throw EComError(
      DISP_E_TYPEMISMATCH,
      base::FormatText(kVariantTypeMismatch, {VariantTypeName(have), VariantTypeName(want)}));
}
}  // namespace

std::int32_t Variant::AsInt() const {
  if (type_ != VT_I4) Mismatch(type_, VT_I4);
  return int_;
}
double Variant::AsDouble() const {
  if (type_ != VT_R8) Mismatch(type_, VT_R8);
  return double_;
}
bool Variant::AsBool() const {
  if (type_ != VT_BOOL) Mismatch(type_, VT_BOOL);
  return bool_;
}
const BSTR& Variant::AsBstr() const {
  if (type_ != VT_BSTR) Mismatch(type_, VT_BSTR);
  return bstr_;
}
IDispatch* Variant::AsDispatch() const {
  if (type_ != VT_DISPATCH) Mismatch(type_, VT_DISPATCH);
  return dispatch_;
}
const SafeArray& Variant::AsArray() const {
  if (!IsArray()) Mismatch(type_, VT_ARRAY | VT_VARIANT);
  return *array_;
}

std::string VariantTypeName(VARTYPE type) {
  // Takes off the array bit and names the rest by recursion: 0x200C gives "Array Variant".
  if (type & VT_ARRAY) return "Array " + VariantTypeName(static_cast<VARTYPE>(type & ~VT_ARRAY));
  switch (type) {
    case VT_EMPTY:
      return "Empty";
    case VT_I4:
      return "Integer";
    case VT_R8:
      return "Double";
    case VT_BSTR:
      return "OleStr";
    case VT_DISPATCH:
      return "Dispatch";
    case VT_BOOL:
      return "Boolean";
    case VT_VARIANT:
      return "Variant";
    default:
      return "Unknown";
  }
}

std::string VariantToString(const Variant& value) {
  switch (value.Type()) {
    case VT_EMPTY:
      return {};
    case VT_I4:
      return std::to_string(value.AsInt());
    case VT_R8: {
      // Shortest text that reads back as the same double.
      char buf[64];
      const auto r = std::to_chars(buf, buf + sizeof buf, value.AsDouble());
      // to_chars writes no terminator, so r.ptr marks the end; 2.0 gives "2" and 0.1 gives "0.1".
      return std::string(buf, r.ptr);
    }
    case VT_BOOL:
      return value.AsBool() ? "True" : "False";
    case VT_BSTR:
      return FromBstr(value.AsBstr());
    default:
      throw EVariantTypeCast(
          base::FormatText(kVariantNotConvertible, {VariantTypeName(value.Type()), "String"}));
  }
}

std::vector<std::string> StringsOfArray(const Variant& value) {
  if (!value.IsArray())
    throw EVariantTypeCast(base::FormatText(kNotAnArray, {VariantTypeName(value.Type())}));
  const SafeArray& array = value.AsArray();
  std::vector<std::string> texts;
  // Both bounds are inclusive; an empty array with LowerBound 0 has upper bound -1 and skips the
  // loop.
  for (std::int32_t i = array.LowerBound; i <= array.UpperBound(); ++i)
    texts.push_back(VariantToString(array.At(i)));
  return texts;
}

}  // namespace com
