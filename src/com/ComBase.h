// The building blocks of automation objects and their clients that are the same on every
// system: the text form of GUIDs, the error of a failing call, the owning interface pointer,
// QueryInterface through an interface's identifier, and self-deleting objects. Written once for
// both runtimes: the including header has declared, in namespace com, HRESULT, GUID (with Data1 to
// Data4), Failed(HRESULT), RefCountValue (what AddRef and Release return), IidOf<T>() and the
// calling convention MOVIRO_COM_CALL of interface methods.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace com {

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
  GUID g{};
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

// Raised when a variant cannot be converted to the kind asked for; not a failing automation
// call, so it carries no result code of its own.
class EVariantTypeCast : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises EComError for a failure result; `what` names the call for the message.
void CheckHresult(HRESULT hr, std::string_view what);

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
template <class T, class Object>
ComPtr<T> QueryAs(Object* object) {
  ComPtr<T> result;
  if (object && Failed(object->QueryInterface(IidOf<T>(), result.PutVoid()))) result.Reset();
  return result;
}

// Reference count for an object implementing interfaces; the object deletes itself at zero.
// Objects with one IUnknown take RefCounted below; others forward AddRef/Release here.
class RefCount {
 public:
  RefCountValue Increment() { return ++count_; }
  RefCountValue Decrement() { return --count_; }

 private:
  std::atomic<RefCountValue> count_{0};
};

// AddRef and Release for an object made with new that implements Base: the
// last Release deletes it.
template <class Base>
class RefCounted : public Base {
 public:
  RefCountValue MOVIRO_COM_CALL AddRef() override { return refs_.Increment(); }
  RefCountValue MOVIRO_COM_CALL Release() override {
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
