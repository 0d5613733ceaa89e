moviro_test(kit_hash_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HashBaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Hash_MDTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Hash_RipeMDTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Hash_SHATest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Hash_CheckSumTest.cpp
  DEPS moviro_kit)
moviro_test(kit_cipher_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EncryptBaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Enc_BlowfishTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Enc_TwofishTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Enc_GostTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitCipherCorpusTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/kit-cipher/KitCipherFuzz.cpp
  DEPS moviro_kit)
target_compile_definitions(kit_cipher_tests PRIVATE
  KIT_CIPHER_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/kit-cipher/corpus")
