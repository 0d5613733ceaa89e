// The cipher adapters: encryption algorithms of the engine that run one of the
// kit's ciphers. Each object owns its cipher and is used by one coding at a time.
#pragma once

#include <memory>

#include "engine/DataProcess.h"
#include "kit/EncryptBase.h"

namespace engine {

// Forwards the engine's encryption interface to a kit cipher held by the adapter. The base class
// carries all the coding calls; the derived classes only choose the cipher and name themselves
// through their descriptors. Mode, key and chain state live in the cipher object, so calls on one
// adapter affect each other and a new adapter starts with a cipher of its own.
class TEncAlgo_Base : public TEncryptAlgo {
 public:
  TEncAlgo_Base(TTinyDBFileIO* owner, const kit::TEncryptClass& cipherClass);

  void SetMode(uint8_t mode) override { cipher_->SetMode(mode); }
  uint8_t GetMode() const override { return cipher_->Mode(); }
  void InitKey(std::string_view text) override { cipher_->InitKey(text, nullptr); }
  void Reset() override { cipher_->ResetChain(); }
  void EncodeBuffer(const void* source, void* dest, int32_t size) override {
    cipher_->EncodeBuffer(source, dest, size);
  }
  void DecodeBuffer(const void* source, void* dest, int32_t size) override {
    cipher_->DecodeBuffer(source, dest, size);
  }
  void DecodeBuffers(const kit::TCodingUnit* units, int32_t count) override {
    cipher_->DecodeBuffers(units, count);
  }
  void EncodeBuffers(const kit::TCodingUnit* units, int32_t count) override {
    cipher_->EncodeBuffers(units, count);
  }

  // The reference is valid only as long as this adapter lives; changes made through it act on the
  // same cipher the coding calls use.
  kit::TEncrypt& Cipher() { return *cipher_; }

 private:
  std::unique_ptr<kit::TEncrypt> cipher_;
};

class TEncAlgo_Blowfish : public TEncAlgo_Base {
 public:
  explicit TEncAlgo_Blowfish(TTinyDBFileIO* owner);
  static const TDataProcessAlgoClass& Class();
  // Gives the descriptor from an object known only by its base type; Class() needs no object.
  const TDataProcessAlgoClass& ClassType() const override { return Class(); }
  static const kit::TEncryptClass& CipherClass();
};

class TEncAlgo_Twofish : public TEncAlgo_Base {
 public:
  explicit TEncAlgo_Twofish(TTinyDBFileIO* owner);
  static const TDataProcessAlgoClass& Class();
  const TDataProcessAlgoClass& ClassType() const override { return Class(); }
  static const kit::TEncryptClass& CipherClass();
};

class TEncAlgo_Gost : public TEncAlgo_Base {
 public:
  explicit TEncAlgo_Gost(TTinyDBFileIO* owner);
  static const TDataProcessAlgoClass& Class();
  const TDataProcessAlgoClass& ClassType() const override { return Class(); }
  static const kit::TEncryptClass& CipherClass();
};

}  // namespace engine
