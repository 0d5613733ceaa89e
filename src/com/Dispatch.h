// Late-bound calls: IDispatch, the type information that answers it, and a client helper that
// calls a method by name. Type information is described by plain tables (InterfaceDesc) that a
// type library unit fills in; ITypeInfo::Invoke checks and orders the arguments and calls the
// method through the table's thunk, the way a dual interface is invoked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/Types.h"
#include "com/Variant.h"

namespace com {

using DISPID = std::int32_t;
using LCID = std::uint32_t;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID MEMBERID_NIL = -1;
constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
// The identifier passed as riid to GetIDsOfNames and Invoke: IID_NULL.
constexpr GUID kIidNull{};

// Arguments of Invoke. As in every automation call, Args holds them in reverse order:
// Args[0] is the last parameter.
struct DISPPARAMS {
  Variant* Args = nullptr;
  DISPID* NamedArgs = nullptr;
  std::uint32_t ArgCount = 0;
  std::uint32_t NamedArgCount = 0;
};

// What a failing method reported, filled by Invoke when it returns DISP_E_EXCEPTION.
struct EXCEPINFO {
  std::uint16_t Code = 0;
  BSTR Source;
  BSTR Description;
  BSTR HelpFile;
  std::uint32_t HelpContext = 0;
  HRESULT Scode = S_OK;
};

class ITypeInfo;

class IDispatch : public IUnknown {
 public:
  static constexpr GUID kIid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** out) = 0;
  virtual HRESULT GetIDsOfNames(const GUID& riid, const char16_t* const* names, std::uint32_t count,
                                LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const GUID& riid, LCID lcid, std::uint16_t flags,
                         DISPPARAMS* params, Variant* result, EXCEPINFO* excepInfo,
                         std::uint32_t* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

// One parameter of a method: its name and kind (VT_DISPATCH, VT_VARIANT, VT_BSTR, VT_I4).
struct ParamDesc {
  std::string Name;
  VARTYPE Type = VT_VARIANT;
};

// The arguments of a method in declared order, already checked against the parameter kinds;
// they point into the caller's DISPPARAMS (or at converted values) for the duration of the call.
using MethodArgs = std::vector<const Variant*>;
// Calls the method on the object that implements the interface.
using MethodThunk = HRESULT (*)(IUnknown* self, const MethodArgs& args);

struct FuncDesc {
  DISPID Id = 0;
  std::string Name;
  std::vector<ParamDesc> Params;
  MethodThunk Call = nullptr;
  std::string HelpString;
};

constexpr std::uint32_t TYPEFLAG_FDUAL = 0x40;
constexpr std::uint32_t TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr std::uint32_t TYPEFLAG_FCANCREATE = 0x2;

struct InterfaceDesc {
  GUID Iid;
  std::string Name;
  std::string HelpString;
  std::uint32_t Flags = 0;
  GUID Parent = IDispatch::kIid;
  std::vector<FuncDesc> Funcs;
};

struct CoClassDesc {
  GUID Clsid;
  std::string Name;
  std::string HelpString;
  std::uint32_t Flags = 0;
  GUID DefaultInterface;
};

struct TypeLibDesc {
  GUID Libid;
  std::string Name;
  std::string HelpString;
  std::uint16_t MajorVersion = 1;
  std::uint16_t MinorVersion = 0;
  LCID Lcid = 0;
  std::vector<const InterfaceDesc*> Interfaces;
  std::vector<const CoClassDesc*> Classes;
};

class ITypeInfo : public IUnknown {
 public:
  static constexpr GUID kIid = MakeGuid("{00020401-0000-0000-C000-000000000046}");
  // The description this type information answers from; it lives as long as the module.
  virtual const InterfaceDesc& Description() = 0;
  // Name, help string and help context of a member, or of the interface for MEMBERID_NIL.
  virtual HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* docString,
                                   std::uint32_t* helpContext) = 0;
  // Member names compare without regard to ASCII letter case; DISP_E_UNKNOWNNAME for an
  // unknown name, with DISPID_UNKNOWN in its slot.
  virtual HRESULT GetIDsOfNames(const char16_t* const* names, std::uint32_t count, DISPID* ids) = 0;
  // Calls member id on instance. A member that fails is reported as DISP_E_EXCEPTION with
  // excepInfo filled from the thread's error object (or its own result without excepInfo).
  virtual HRESULT Invoke(IUnknown* instance, DISPID id, std::uint16_t flags, DISPPARAMS* params,
                         Variant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr) = 0;

 protected:
  ~ITypeInfo() = default;
};

// Type information over a description that outlives it.
ComPtr<ITypeInfo> CreateTypeInfo(const InterfaceDesc& desc);

// Calls a method by name through GetIDsOfNames and Invoke, arguments in declared order.
// A failure raises EComError with the method's own result code and, when the method reported
// one, its error description and help context.
Variant InvokeMethod(IDispatch* object, std::string_view name, std::vector<Variant> args);

}  // namespace com
