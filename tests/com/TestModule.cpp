// A module for the loader tests: its start-up fails when asked to, it counts the start-ups and
// shutdowns it has run in a counter the test reads through an export, and it serves one object
// whose method fails with an error object.
#include <cstdlib>

#include "TestModuleInterface.h"
#include "com/ErrorInfo.h"

namespace {
int attaches = 0;
int detaches = 0;

class Failing final : public com::RefCounted<comtest::IFailing> {
 public:
  com::HRESULT QueryInterface(const com::GUID& iid, void** out) override {
    return com::QueryInterfaceAs<comtest::IFailing>(
        this, iid, {com::IUnknown::kIid, comtest::IFailing::kIid}, out);
  }
  com::HRESULT Fail(const char* description) override {
    com::SetErrorInfo(com::ErrorInfo{comtest::IFailing::kIid, "comtest.Failing", description, 7});
    return com::E_FAIL;
  }
};

class Factory final : public com::RefCounted<com::IClassFactory> {
 public:
  com::HRESULT QueryInterface(const com::GUID& iid, void** out) override {
    return com::QueryInterfaceAs<com::IClassFactory>(
        this, iid, {com::IUnknown::kIid, com::IClassFactory::kIid}, out);
  }
  com::HRESULT CreateInstance(com::IUnknown* outer, const com::GUID& iid, void** out) override {
    if (outer) return com::CLASS_E_NOAGGREGATION;
    com::ComPtr<comtest::IFailing> object(new Failing);
    return object->QueryInterface(iid, out);
  }
  com::HRESULT LockServer(bool) override { return com::S_OK; }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) const char* MoviroModuleAttach() {
  ++attaches;
  const char* fail = std::getenv("MOVIRO_TEST_MODULE_FAIL");
  return fail && *fail ? "start-up refused" : nullptr;
}

extern "C" __attribute__((visibility("default"))) void MoviroModuleDetach() {
  ++detaches;
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
  return com::S_FALSE;
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllGetClassObject(
    const com::GUID* clsid, const com::GUID* iid, void** out) {
  if (!clsid || !iid || !out) return com::E_POINTER;
  *out = nullptr;
  if (*clsid != comtest::kClsidFailing) return com::CLASS_E_CLASSNOTAVAILABLE;
  com::ComPtr<com::IClassFactory> factory(new Factory);
  return factory->QueryInterface(*iid, out);
}

extern "C" __attribute__((visibility("default"))) int* ComTestModuleCounters(int which) {
  return which == 0 ? &attaches : &detaches;
}
