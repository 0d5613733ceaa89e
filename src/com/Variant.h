// VARIANT, the tagged value of automation calls, with the kinds the automation entry needs, and
// the one-dimensional SAFEARRAY of VARIANT. Values copy deeply (an array is copied with its
// elements); an IDispatch value holds a reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/Types.h"

namespace com {

class IDispatch;

using VARTYPE = std::uint16_t;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_ARRAY = 0x2000;

class Variant;

// One-dimensional array of variants with its lower bound; the upper bound is
// lower + count - 1 (lower - 1 for an empty array).
struct SafeArray {
  std::int32_t LowerBound = 0;
  std::vector<Variant> Elements;

  std::int32_t UpperBound() const;
  // Element at an index between the bounds; DISP_E_BADINDEX otherwise.
  const Variant& At(std::int32_t index) const;
};

class Variant {
 public:
  Variant() = default;
  explicit Variant(std::int32_t value);
  explicit Variant(double value);
  explicit Variant(bool value);
  explicit Variant(BSTR value);
  // A string from UTF-8 text.
  static Variant FromString(std::string_view utf8);
  // Holds a reference to the object (null is allowed: a null IDispatch value).
  explicit Variant(IDispatch* value);
  explicit Variant(SafeArray array);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant other) noexcept;
  ~Variant();

  // The kind tag: VT_EMPTY, VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_DISPATCH or VT_ARRAY | VT_VARIANT.
  VARTYPE Type() const { return type_; }
  bool IsArray() const { return type_ == (VT_ARRAY | VT_VARIANT); }

  // Accessors for the held kind; DISP_E_TYPEMISMATCH (EComError) for another kind.
  std::int32_t AsInt() const;
  double AsDouble() const;
  bool AsBool() const;
  const BSTR& AsBstr() const;
  IDispatch* AsDispatch() const;
  const SafeArray& AsArray() const;

 private:
  void Clear();

  VARTYPE type_ = VT_EMPTY;
  std::int32_t int_ = 0;
  double double_ = 0;
  bool bool_ = false;
  BSTR bstr_;
  IDispatch* dispatch_ = nullptr;
  std::unique_ptr<SafeArray> array_;
};

// The text of a variant: empty for VT_EMPTY, the decimal form of numbers, "True"/"False",
// the string itself. Objects and arrays raise EVariantTypeCast.
std::string VariantToString(const Variant& value);

// The name of a kind as users see it in conversion errors ("Integer", "Dispatch", "Array").
std::string VariantTypeName(VARTYPE type);

}  // namespace com
