// Fuzz target: a page script may pass anything to ListFlash. The bytes pick a member id and
// arguments of any kind (numbers, texts that need not be valid UTF-8, objects, nested
// arrays); the call must end in S_OK or a failure code, never crash, and a successful scannew
// must list exactly the array's elements.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "HtmlDocumentObject.h"
#include "automation/IdleListFlashServices.h"
#include "automation/ListFlash.h"

namespace {

using com::Variant;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Empty() const { return p_ >= end_; }
  uint8_t Byte() { return Empty() ? 0 : *p_++; }
  template <class T>
  T Raw() {
    T value{};
    const size_t n = std::min(sizeof(T), static_cast<size_t>(end_ - p_));
    std::memcpy(&value, p_, n);
    p_ += n;
    return value;
  }
  std::string Text() {
    const size_t n = std::min<size_t>(Byte(), static_cast<size_t>(end_ - p_));
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

Variant ReadVariant(Reader& r, int depth) {
  switch (r.Byte() % 7) {
    case 0:
      return Variant();
    case 1:
      return Variant(r.Raw<std::int32_t>());
    case 2:
      return Variant(r.Raw<double>());
    case 3:
      return Variant((r.Byte() & 1) != 0);
    case 4:
      return Variant::FromString(r.Text());
    case 5:
      return (r.Byte() & 1) ? Variant(host::CreatePlainObject().Get())
                            : Variant(static_cast<com::IDispatch*>(nullptr));
    default: {
      com::SafeArray a;
      a.LowerBound = static_cast<int8_t>(r.Byte());
      const int count = depth < 2 ? r.Byte() % 8 : 0;
      for (int i = 0; i < count; ++i) a.Elements.push_back(ReadVariant(r, depth + 1));
      return Variant(std::move(a));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  automation::IdleListFlashServices services(true);
  static const auto collation = platform::MakeCollation("en_US");
  automation::ListFlashModule module(services, *collation);
  auto object = com::ComPtr<automation::IListFlash>::Attach(automation::TListFlash::Create(module));
  const com::DISPID id = r.Byte() % 5;
  const uint32_t count = r.Byte() % 4;
  std::vector<Variant> args;
  for (uint32_t i = 0; i < count; ++i) args.push_back(ReadVariant(r, 0));
  com::DISPPARAMS params{args.data(), nullptr, count, 0};
  com::EXCEPINFO excep;
  std::uint32_t argErr = 0;
  const com::HRESULT hr =
      object->Invoke(id, com::kIidNull, 0, com::DISPATCH_METHOD, &params, nullptr, &excep, &argErr);
  if (hr != com::S_OK && !com::Failed(hr)) __builtin_trap();
  if (hr == com::DISP_E_EXCEPTION && !com::Failed(excep.Scode)) __builtin_trap();
  // scannew(urls, inDoc): args arrive in reverse order, so urls is the last one.
  if (hr == com::S_OK && id == automation::kDispIdScannew &&
      module.FlashUrls.size() != args.back().AsArray().Elements.size())
    __builtin_trap();
  return 0;
}
