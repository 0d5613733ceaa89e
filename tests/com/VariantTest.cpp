/*
 * Checks the ownership and conversion rules of Variant and SafeArray. Copies must hold references
 * and elements of their own, moves must hand them over, and reading a value as another kind must
 * raise an error. A counting object makes the references visible.
 */
#include "com/Variant.h"

#include <gtest/gtest.h>

#include "com/HtmlDocument.h"

namespace com {
namespace {

// The count starts at 0 and Release deletes nothing, so refs is exactly the number of references
// the variants hold.
class CountedObject final : public EarlyBoundOnly<IDispatch> {
 public:
  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  std::uint32_t refs = 0;
};

TEST(ComVariantTest, ToStringOfEachConvertibleKind) {
  struct Case {
    Variant value;
    std::string text;
  };
  // 0.1 has no exact binary form; its case fails if the text shows the digits of the stored
  // double.
  const Case cases[] = {
      {Variant(), ""},
      {Variant(std::int32_t{-42}), "-42"},
      {Variant(1.5), "1.5"},
      {Variant(0.1), "0.1"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant::FromString("http://host/a.swf"), "http://host/a.swf"},
      {Variant::FromString("电影.swf"), "电影.swf"},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantToString(c.value), c.text);
}

TEST(ComVariantTest, ObjectsAndArraysDoNotConvertToString) {
  CountedObject object;
  EXPECT_THROW(VariantToString(Variant(static_cast<IDispatch*>(&object))), EVariantTypeCast);
  EXPECT_THROW(VariantToString(Variant(SafeArray{})), EVariantTypeCast);
}

TEST(ComVariantTest, CopiesHoldTheirOwnReferencesAndArrays) {
  CountedObject object;
  {
    Variant a(static_cast<IDispatch*>(&object));
    Variant b = a;
    EXPECT_EQ(object.refs, 2u);
    // The move hands b's reference to c, so the count stays at 2 and b is left empty.
    Variant c = std::move(b);
    EXPECT_EQ(object.refs, 2u);
    EXPECT_EQ(b.Type(), VT_EMPTY);
    EXPECT_EQ(c.AsDispatch(), &object);
  }
  EXPECT_EQ(object.refs, 0u);

  SafeArray array{5, {Variant::FromString("x")}};
  Variant original(array);
  Variant copy = original;
  // Changing the source array must reach neither variant. At(5) is the first element, since the
  // lower bound is 5.
  array.Elements[0] = Variant(std::int32_t{1});
  EXPECT_EQ(VariantToString(copy.AsArray().At(5)), "x");
}

TEST(ComVariantTest, ArrayBoundsAndIndexChecks) {
  const SafeArray empty{1, {}};
  // The upper bound is lower + size - 1, here 1 + 0 - 1 = 0, which lies below the lower bound when
  // there are no elements.
  EXPECT_EQ(empty.UpperBound(), 0);
  const SafeArray three{-1, {Variant(std::int32_t{7}), Variant(std::int32_t{8}), Variant()}};
  // -1 + 3 - 1 = 1, so -1 to 1 are valid: index 0 is the second element, and 2 and -2 lie just
  // outside.
  EXPECT_EQ(three.UpperBound(), 1);
  EXPECT_EQ(three.At(0).AsInt(), 8);
  EXPECT_THROW(three.At(2), EComError);
  EXPECT_THROW(three.At(-2), EComError);
}

TEST(ComVariantTest, AccessorOfAnotherKindIsATypeMismatch) {
  try {
    // The accessor does not parse: text that looks like a number is still a mismatch.
    Variant::FromString("1").AsInt();
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
  }
}

}  // namespace
}  // namespace com
