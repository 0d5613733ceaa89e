// The automation seam over the system's runtime: array arguments in the forms scripts pass
// them, the texts of their elements, the movie property read late-bound, and the thread's
// error object.
#include "com/win32/SystemAutomation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/win32/ScriptObject.h"

namespace {

using com_test::ScriptObject;

// The result owns the allocated string, so it must be cleared or handed to a VariantArray.
VARIANT Text(const wchar_t* text) {
  VARIANT v;
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(text);
  return v;
}

VARIANT Number(double value) {
  VARIANT v;
  V_VT(&v) = VT_R8;
  V_R8(&v) = value;
  return v;
}

VARIANT Boolean(bool value) {
  VARIANT v;
  V_VT(&v) = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored as it is.
  V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// Takes a reference that VariantClear gives back; the object itself stays with the caller.
VARIANT Object(IDispatch* object) {
  VARIANT v;
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = object;
  object->AddRef();
  return v;
}

// A one-dimensional SAFEARRAY of VARIANT from lower on, holding (and taking) items.
class VariantArray {
 public:
  VariantArray(LONG lower, std::vector<VARIANT> items) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(items.size()), lower};
    array_ = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
      // Indexes count from the array's own lower bound: with lower 3, items[0] goes to index 3.
      LONG index = lower + i;
      // SafeArrayPutElement stores a copy, so the item's own string or reference has to be cleared
      // afterwards or it would leak.
      SafeArrayPutElement(array_, &index, &items[static_cast<std::size_t>(i)]);
      VariantClear(&items[static_cast<std::size_t>(i)]);
    }
    // value_ only shares array_. The destructor destroys the array once and leaves value_
    // uncleared, since clearing it would destroy the same array again.
    V_VT(&value_) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&value_) = array_;
  }
  ~VariantArray() { SafeArrayDestroy(array_); }
  // The array as an argument, and as VBScript passes an array variable: by reference.
  const VARIANT& Value() const { return value_; }
  // The result points at the array_ member, so it can be used only while this VariantArray exists.
  VARIANT ByReference() {
    VARIANT v;
    V_VT(&v) = VT_BYREF | VT_ARRAY | VT_VARIANT;
    V_ARRAYREF(&v) = &array_;
    return v;
  }

 private:
  SAFEARRAY* array_ = nullptr;
  VARIANT value_;
};

// Only the cast error is turned into text; another exception would leave this function and fail
// the test.
std::string ErrorOf(const VARIANT& value) {
  try {
    com::StringsOfArray(value);
  } catch (const com::EVariantTypeCast& e) {
    return e.what();
  }
  return "no error";
}

TEST(SystemAutomation, ArraysGiveTheTextsOfTheirElementsInOrder) {
  // The lower bound of 3 makes sure that reading starts at the array's own bound and not at 0.
  VariantArray array(3, {Text(L"http://a/1.swf"), com::IntegerVariant(12), Number(1.5),
                         Boolean(true), Empty(), Text(L"\u4e2d.swf")});
  const std::vector<std::string> expected = {"http://a/1.swf", "12", "1.5",
                                             "True",           "",   "\xe4\xb8\xad.swf"};
  EXPECT_EQ(com::StringsOfArray(array.Value()), expected);
  EXPECT_EQ(com::StringsOfArray(array.ByReference()), expected);
  // Two levels of reference: a variant that refers to a variant that refers to the array. Both
  // must be followed.
  VARIANT inner = array.ByReference();
  VARIANT reference;
  V_VT(&reference) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&reference) = &inner;
  EXPECT_EQ(com::StringsOfArray(reference), expected);

  VariantArray empty(0, {});
  EXPECT_TRUE(com::StringsOfArray(empty.Value()).empty());

  SAFEARRAYBOUND bound{2, 0};
  // This array holds BSTR elements directly, not variants. For that type SafeArrayPutElement takes
  // the string itself, not its address, and copies it, so ours is freed in the loop.
  SAFEARRAY* texts = SafeArrayCreate(VT_BSTR, 1, &bound);
  for (LONG i = 0; i < 2; ++i) {
    BSTR text = SysAllocString(i == 0 ? L"x.swf" : L"y.swf");
    SafeArrayPutElement(texts, &i, text);
    SysFreeString(text);
  }
  VARIANT textArray;
  V_VT(&textArray) = VT_ARRAY | VT_BSTR;
  V_ARRAY(&textArray) = texts;
  EXPECT_EQ(com::StringsOfArray(textArray), (std::vector<std::string>{"x.swf", "y.swf"}));
  SafeArrayDestroy(texts);
}

TEST(SystemAutomation, ScriptArraysAreReadThroughLengthAndTheirIndexes) {
  ScriptObject array;
  // Length says 3 but only "0" and "2" exist, so the hole has to give an empty text and keep the
  // later element in its place.
  array.SetInteger(L"length", 3);
  array.SetText(L"0", L"http://a/1.swf");
  array.SetText(L"2", L"http://a/1.swf");  // "1" is a hole
  VARIANT argument = Object(&array);
  EXPECT_EQ(com::StringsOfArray(argument),
            (std::vector<std::string>{"http://a/1.swf", "", "http://a/1.swf"}));
  VariantClear(&argument);
}

TEST(SystemAutomation, WhatIsNoArrayOrHoldsNoTextIsRefused) {
  ScriptObject plain;
  // With no "length" property, the object does not count as a script array.
  plain.SetText(L"name", L"not an array");
  VARIANT text = Text(L"http://a/1.swf");
  VARIANT three = com::IntegerVariant(3);
  VARIANT object = Object(&plain);
  // The array itself is acceptable here; it is the element that has no text, so the error names
  // the element's type.
  VariantArray holdingAnObject(0, {Object(&plain)});
  SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
  SAFEARRAY* square = SafeArrayCreate(VT_VARIANT, 2, bounds);
  VARIANT twoDimensions;
  V_VT(&twoDimensions) = VT_ARRAY | VT_VARIANT;
  V_ARRAY(&twoDimensions) = square;
  struct Case {
    const char* name;
    // The cases refer to the variants above, which may therefore be cleared only after the loop.
    const VARIANT& value;
    std::string error;
  };
  const Case cases[] = {
      {"string", text, "Variant of type (OleStr) is not an array"},
      {"number", three, "Variant of type (Integer) is not an array"},
      {"object", object, "Variant of type (Dispatch) is not an array"},
      {"array holding an object", holdingAnObject.Value(),
       "Could not convert variant of type (Dispatch) into type (String)"},
      {"two dimensions", twoDimensions, "Variant of type (Array Variant) is not an array"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.value), c.error) << c.name;
  // Frees the array that twoDimensions shares, so that variant is not cleared as well.
  SafeArrayDestroy(square);
  VariantClear(&text);
  VariantClear(&object);
}

TEST(SystemAutomation, TheMovieIsReadByName) {
  ScriptObject player;
  player.SetText(L"Movie", L"http://a/m.swf");
  com::BstrOut movie;
  // The property is looked up by name through IDispatch, which is all that ScriptObject answers.
  ASSERT_EQ(
      com::GetMovie(static_cast<com::IShockwaveFlash*>(static_cast<IDispatch*>(&player)), movie),
      S_OK);
  EXPECT_EQ(movie.Text(), "http://a/m.swf");
  ScriptObject noPlayer;
  // Without a Movie property the failure of the name lookup comes back as the result.
  EXPECT_EQ(
      com::GetMovie(static_cast<com::IShockwaveFlash*>(static_cast<IDispatch*>(&noPlayer)), movie),
      DISP_E_UNKNOWNNAME);
}

TEST(SystemAutomation, TheErrorObjectIsTheSystemsOwnAndTakenOnce) {
  CoInitialize(nullptr);
  const GUID iid = com::MakeGuid("{2A3D61B3-715E-4782-97FB-C6D074429F1B}");
  com::SetErrorInfo(com::ErrorInfo{iid, "mycom.ListFlash", "\xe6\x8b\x92\xe7\xbb\x9d", 7});
  IErrorInfo* system = nullptr;
  // Reading takes the error object off the thread and gives us a reference, which is released once
  // the object has been put back.
  ASSERT_EQ(::GetErrorInfo(0, &system), S_OK);
  BSTR description = nullptr;
  system->GetDescription(&description);
  // The UTF-8 bytes e6 8b 92 are U+62D2 and e7 bb 9d are U+7EDD, so the text must have been
  // decoded as UTF-8 on its way to the system.
  EXPECT_STREQ(description, L"\u62d2\u7edd");
  SysFreeString(description);
  ::SetErrorInfo(0, system);  // put back for the seam's reader
  system->Release();

  const auto info = com::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->Guid == iid);
  EXPECT_EQ(info->Source, "mycom.ListFlash");
  EXPECT_EQ(info->Description, "\xe6\x8b\x92\xe7\xbb\x9d");
  EXPECT_EQ(info->HelpContext, 7u);
  EXPECT_FALSE(com::GetErrorInfo());
  CoUninitialize();
}

}  // namespace
