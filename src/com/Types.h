// Core types of the in-process automation layer: result codes, GUIDs, the reference-counted
// base interfaces and the smart pointer that holds them. Objects are apartment-bound: an
// interface pointer is used only on the thread that obtained it.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace com {

using HRESULT = std::int32_t;

constexpr HRESULT MakeHresult(std::uint32_t code) {
  return static_cast<HRESULT>(code);
}
constexpr bool Succeeded(HRESULT hr) {
  return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
  return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHresult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHresult(0x80020009);
constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000E);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHresult(0x8002802B);

// A 128-bit interface, class or library identifier.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};

namespace detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

// Parses the registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either letter case);
// nothing for any other text.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  std::uint8_t bytes[16] = {};
  std::size_t pos = 1;
  int n = 0;
  while (pos < 37) {
    if (pos == 9 || pos == 14 || pos == 19 || pos == 24) {
      if (text[pos] != '-') return std::nullopt;
      ++pos;
      continue;
    }
    const int hi = detail::HexDigit(text[pos]);
    const int lo = detail::HexDigit(text[pos + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    pos += 2;
  }
  GUID g;
  g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
            (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

// A GUID from a literal known to be well-formed; a malformed literal fails to compile when used
// in a constant expression.
consteval GUID MakeGuid(std::string_view text) {
  const auto g = ParseGuid(text);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// The registry text form, upper-case hex digits with braces.
std::string GuidToString(const GUID& guid);

// Strings of the automation layer (BSTR) are UTF-16; the rest of the system keeps UTF-8.
using BSTR = std::u16string;
BSTR ToBstr(std::string_view utf8);
std::string FromBstr(std::u16string_view utf16);

// A failing automation call, carrying its result code and the help context of its error.
class EComError : public std::runtime_error {
 public:
  EComError(HRESULT code, const std::string& message, std::uint32_t helpContext = 0)
      : std::runtime_error(message), code_(code), helpContext_(helpContext) {}
  HRESULT Code() const { return code_; }
  std::uint32_t HelpContext() const { return helpContext_; }

 private:
  HRESULT code_;
  std::uint32_t helpContext_;
};

// Raises EComError for a failure result; `what` names the call for the message.
void CheckHresult(HRESULT hr, std::string_view what);

// The base of every interface: identity, reference counting and interface discovery.
// Interfaces carry their identifier as the static member kIid.
class IUnknown {
 public:
  static constexpr GUID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  // On success stores an added reference in *out; E_NOINTERFACE (and *out = nullptr) otherwise.
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  static constexpr GUID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  // A new object; outer must be null (no aggregation across this boundary).
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Reference-owning interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes an added reference of its own.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  template <class U>
  ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.Get())) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // Adopts a reference the caller already owns.
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // For out-parameters: releases what is held and gives the slot to fill.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// QueryInterface through the interface's own identifier; null when not offered.
template <class T>
ComPtr<T> QueryAs(IUnknown* object) {
  ComPtr<T> result;
  if (object && Failed(object->QueryInterface(T::kIid, result.PutVoid()))) result.Reset();
  return result;
}

// Reference count for an object implementing interfaces; the object deletes itself at zero.
// Objects with one IUnknown take RefCounted below; others forward AddRef/Release here.
class RefCount {
 public:
  std::uint32_t Increment() { return ++count_; }
  std::uint32_t Decrement() { return --count_; }

 private:
  std::atomic<std::uint32_t> count_{0};
};

// AddRef and Release for an object made with new that implements Base: the
// last Release deletes it.
template <class Base>
class RefCounted : public Base {
 public:
  std::uint32_t AddRef() override { return refs_.Increment(); }
  std::uint32_t Release() override {
    const auto n = refs_.Decrement();
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  RefCount refs_;
};

// QueryInterface of an object that answers each id in `answered` with `self`:
// S_OK with a reference added, E_NOINTERFACE (and *out null) for any other id,
// E_POINTER without out.
template <class Interface>
HRESULT QueryInterfaceAs(Interface* self, const GUID& iid, std::initializer_list<GUID> answered,
                         void** out) {
  if (!out) return E_POINTER;
  for (const GUID& id : answered) {
    if (iid == id) {
      *out = self;
      self->AddRef();
      return S_OK;
    }
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

}  // namespace com
