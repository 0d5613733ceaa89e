/*
 * Exercises late-bound calls on a dual interface that is described by a table. The description
 * pairs ids, names and parameter types with small thunks; a type info built from it resolves names
 * to ids and turns an Invoke back into a virtual call on a test object, which keeps what arrived.
 * The tests enter both through IDispatch directly and through InvokeMethod, and follow failures
 * out through result codes, EXCEPINFO and EComError.
 */
#include "com/Dispatch.h"

#include <gtest/gtest.h>

#include "com/ErrorInfo.h"
#include "com/HtmlDocument.h"

namespace com {
namespace {

// A dual interface of two methods, answered from its description like any automation class.
class ISample : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
  virtual HRESULT Record(const Variant& first, IDispatch* second) = 0;
  virtual HRESULT Fail() = 0;
};

const InterfaceDesc& SampleDesc() {
  // Static, so the description is built once and each Sample creates its type info from the same
  // one.
  static const InterfaceDesc desc{
      ISample::kIid,
      "ISample",
      "sample",
      TYPEFLAG_FDUAL,
      IDispatch::kIid,
      {{7,
        "Record",
        {{"first", VT_VARIANT}, {"second", VT_DISPATCH}},
        [](IUnknown* self, const MethodArgs& a) {
          // The thunk sees the arguments in declared order, a[0] being "first", although
          // DISPPARAMS holds them reversed. The cast relies on self being the ISample pointer that
          // Sample::Invoke passes in.
          return static_cast<ISample*>(self)->Record(*a[0], a[1]->AsDispatch());
        },
        "records"},
       {8,
        "Fail",
        {},
        [](IUnknown* self, const MethodArgs&) { return static_cast<ISample*>(self)->Fail(); },
        {}}}};
  return desc;
}

class Sample final : public ISample {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IUnknown::kIid || iid == IDispatch::kIid || iid == ISample::kIid) {
      *out = static_cast<ISample*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because a Sample lives on a test's stack: dropping a reference must
  // not delete it.
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  HRESULT GetTypeInfoCount(std::uint32_t* n) override { return *n = 1, S_OK; }
  // Detach hands the pointer to the caller without the release the temporary ComPtr would
  // otherwise do at its end.
  HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo** out) override {
    *out = ComPtr<ITypeInfo>(info.Get()).Detach();
    return S_OK;
  }
  HRESULT GetIDsOfNames(const GUID&, const char16_t* const* names, std::uint32_t count, LCID,
                        DISPID* ids) override {
    return info->GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, const GUID&, LCID, std::uint16_t flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excep, std::uint32_t* argErr) override {
    return info->Invoke(static_cast<ISample*>(this), id, flags, params, result, excep, argErr);
  }
  HRESULT Record(const Variant& a, IDispatch* b) override {
    first = a;
    // Kept as a plain pointer without a reference; the tests pass the Sample itself, which is
    // still alive when they compare it.
    second = b;
    return S_OK;
  }
  HRESULT Fail() override {
    // The error object is set before the failing code is returned, so that Invoke can pick up
    // both. The tests find these values again in EXCEPINFO and in EComError.
    SetErrorInfo(ErrorInfo{ISample::kIid, "sample.Source", "它坏了", 42});
    return E_NOINTERFACE;
  }

  ComPtr<ITypeInfo> info = CreateTypeInfo(SampleDesc());
  Variant first;
  IDispatch* second = nullptr;
};

TEST(ComDispatchTest, NamesResolveWithoutRegardToCase) {
  Sample s;
  const char16_t* names[] = {u"rECORD", u"SECOND", u"nope"};
  DISPID ids[3];
  // Only the first two names are looked up. The first is the method, id 7; the second is one of
  // its parameters, whose id is its zero-based position, 1.
  EXPECT_EQ(s.GetIDsOfNames(kIidNull, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 7);
  EXPECT_EQ(ids[1], 1);
  // One unknown name fails the whole call, and its own slot is set to DISPID_UNKNOWN.
  EXPECT_EQ(s.GetIDsOfNames(kIidNull, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
  const char16_t* unknown[] = {u"Recordx"};
  EXPECT_EQ(s.GetIDsOfNames(kIidNull, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
}

TEST(ComDispatchTest, InvokeTakesArgumentsInReverseOrder) {
  Sample s;
  // Slot 0 holds the last parameter: the object goes to "second" and the 5 in slot 1 goes to
  // "first".
  Variant args[] = {Variant(static_cast<IDispatch*>(&s)), Variant(std::int32_t{5})};
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(s.Invoke(7, kIidNull, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(s.first.AsInt(), 5);
  EXPECT_EQ(s.second, &s);
}

TEST(ComDispatchTest, InvokeRejectsBadCalls) {
  Sample s;
  Variant args[] = {Variant(std::int32_t{1}), Variant(std::int32_t{5})};
  DISPPARAMS two{args, nullptr, 2, 0};
  DISPPARAMS one{args, nullptr, 1, 0};
  DISPID named = 0;
  DISPPARAMS withNames{args, &named, 2, 1};
  std::uint32_t argErr = 99;
  EXPECT_EQ(s.Invoke(9, kIidNull, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // Id 7 exists, but only as a method, so a property read of it finds no member.
  EXPECT_EQ(s.Invoke(7, kIidNull, 0, DISPATCH_PROPERTYGET, &two, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(s.Invoke(7, kIidNull, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(s.Invoke(7, kIidNull, 0, DISPATCH_METHOD, &withNames, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
  // The second parameter wants an object but gets a number: slot 0 holds it.
  EXPECT_EQ(s.Invoke(7, kIidNull, 0, DISPATCH_METHOD, &two, nullptr, nullptr, &argErr),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
}

TEST(ComDispatchTest, FailingMethodIsReportedThroughExcepInfo) {
  Sample s;
  EXCEPINFO excep;
  // Fail has no parameters, so null DISPPARAMS will do. Its own code does not come back as the
  // result: Invoke returns DISP_E_EXCEPTION and puts E_NOINTERFACE in Scode.
  EXPECT_EQ(s.Invoke(8, kIidNull, 0, DISPATCH_METHOD, nullptr, nullptr, &excep, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(excep.Scode, E_NOINTERFACE);
  EXPECT_EQ(FromBstr(excep.Source), "sample.Source");
  EXPECT_EQ(FromBstr(excep.Description), "它坏了");
  EXPECT_EQ(excep.HelpContext, 42u);
  EXPECT_FALSE(GetErrorInfo().has_value());  // taken by Invoke

  try {
    // The same failure comes out as an exception here, carrying the method's code and not
    // DISP_E_EXCEPTION.
    InvokeMethod(&s, "fail", {});
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), E_NOINTERFACE);
    EXPECT_STREQ(e.what(), "它坏了");
    EXPECT_EQ(e.HelpContext(), 42u);
  }
}

TEST(ComDispatchTest, InvokeMethodPassesArgumentsInDeclaredOrder) {
  Sample s;
  // Arguments are listed in declared order here, unlike in DISPPARAMS, so the reversal is
  // InvokeMethod's work.
  InvokeMethod(&s, "Record", {Variant::FromString("a"), Variant(static_cast<IDispatch*>(&s))});
  EXPECT_EQ(VariantToString(s.first), "a");
  EXPECT_EQ(s.second, &s);
  EXPECT_THROW(InvokeMethod(&s, "Missing", {}), EComError);
}

TEST(ComDispatchTest, DocumentationOfInterfaceAndMembers) {
  Sample s;
  BSTR name, doc;
  // MEMBERID_NIL asks about the interface itself, a member id about that method. Id 3 below
  // belongs to neither 7 nor 8 and is refused.
  EXPECT_EQ(s.info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr), S_OK);
  EXPECT_EQ(FromBstr(name), "ISample");
  EXPECT_EQ(s.info->GetDocumentation(7, &name, &doc, nullptr), S_OK);
  EXPECT_EQ(FromBstr(doc), "records");
  EXPECT_EQ(s.info->GetDocumentation(3, &name, &doc, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

}  // namespace
}  // namespace com
