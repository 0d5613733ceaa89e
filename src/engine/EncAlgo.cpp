// The cipher adapters over the kit's Blowfish, Twofish and GOST ciphers.
#include "engine/EncAlgo.h"

#include "kit/Enc_Blowfish.h"
#include "kit/Enc_Gost.h"
#include "kit/Enc_Twofish.h"

namespace engine {

// Ties each engine encryption algorithm to one kit cipher. The constructor has the given cipher
// class create a cipher object that the adapter then owns, and the macro below supplies what
// differs between adapters: constructor, cipher class and algorithm descriptor.
TEncAlgo_Base::TEncAlgo_Base(TTinyDBFileIO* owner, const kit::TEncryptClass& cipherClass)
    : TEncryptAlgo(owner), cipher_(cipherClass.Create()) {}

// #Name makes the class name itself the descriptor's text, so renaming an adapter class changes
// that text too. The descriptor is a function-local static, built on the first call and shared by
// later ones.
#define MOVIRO_ENC_ALGO(Name, Cipher)                                          \
  Name::Name(TTinyDBFileIO* owner) : TEncAlgo_Base(owner, CipherClass()) {}    \
  const kit::TEncryptClass& Name::CipherClass() {                              \
    return kit::Cipher::Class();                                               \
  }                                                                            \
  const TDataProcessAlgoClass& Name::Class() {                                 \
    static const TDataProcessAlgoClass cls{                                    \
        #Name, [](TTinyDBFileIO* owner) -> std::unique_ptr<TDataProcessAlgo> { \
          return std::make_unique<Name>(owner);                                \
        }};                                                                    \
    return cls;                                                                \
  }

MOVIRO_ENC_ALGO(TEncAlgo_Blowfish, TEnc_Blowfish)
MOVIRO_ENC_ALGO(TEncAlgo_Twofish, TEnc_Twofish)
MOVIRO_ENC_ALGO(TEncAlgo_Gost, TEnc_Gost)

#undef MOVIRO_ENC_ALGO

}  // namespace engine
