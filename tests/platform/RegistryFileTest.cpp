// The registry's REGEDIT4 text and the key model behind it.
#include "platform/RegistryFile.h"

#include <gtest/gtest.h>

#include "FuzzCorpusReplay.h"

namespace platform {
namespace {

// Checks the registry text format and the key tree in memory, without a registry file on disk.
// Text written by hand goes through ParseRegistryFile and is looked up in the tree, a tree built
// by hand goes through FormatRegistryFile and is compared with exact text, and awkward values make
// the whole trip and must come back equal. Malformed text has to end in a BadFile error that
// starts with file name and line. The RegistryTree tests cover the rules for names and deletion
// that both directions depend on.
constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;
constexpr RootKey HKCR = RootKey::HKEY_CLASSES_ROOT;

TEST(RegistryFile, ReadsEveryValueForm) {
  // Lines end in CR LF here, while the formatter writes bare LF and other tests parse that, so the
  // parser has to take both.
  const std::string text =
      "REGEDIT4\r\n"
      "; a comment\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\SoftWare\\moviro]\r\n"
      "\"installpath\"=\"/opt/Mo viro/\"\r\n"
      "\"quoted\"=\"a \\\"b\\\" c:\\\\d\\\\\"\r\n"
      "\"count\"=dword:0000000a\r\n"
      "\"blob\"=hex:00,ff,10,\\\r\n"
      "  7f\r\n"
      "\"expand\"=hex(2):25,00,48,00,25,00,2f,00,2d,4e,00,00\r\n"
      "@=\"default\"\r\n"
      "\r\n"
      "[HKEY_CLASSES_ROOT\\mycom.ListFlash\\CLSID]\r\n"
      "@=\"{X}\"\r\n";
  RegistryTree tree = ParseRegistryFile(text, "user.reg");

  const std::string key = "\\SOFTWARE\\Moviro\\";  // any case, with the outer backslashes
  ASSERT_NE(tree.FindValue(HKCU, key, "INSTALLPATH"), nullptr);
  EXPECT_EQ(*tree.FindValue(HKCU, key, "installpath"), RegistryValue::String("/opt/Mo viro/"));
  // The text ends in two backslashes and a quote: the pair stands for one backslash, so the quote
  // after it closes the string and is not an escaped one.
  EXPECT_EQ(tree.FindValue(HKCU, key, "quoted")->Text, "a \"b\" c:\\d\\");
  EXPECT_EQ(*tree.FindValue(HKCU, key, "count"), RegistryValue::Integer(10));
  // The backslash at the end of the line carries the list on to the next one, so 00,ff,10 and 7f
  // make one value of four bytes.
  EXPECT_EQ(*tree.FindValue(HKCU, key, "blob"), RegistryValue::Binary({0x00, 0xff, 0x10, 0x7f}));
  // The bytes are UTF-16 with the low byte first: 25,00 is %, 48,00 is H and 2d,4e is U+4E2D. The
  // closing 00,00 ends the string and is not part of the text.
  EXPECT_EQ(*tree.FindValue(HKCU, key, "expand"), RegistryValue::ExpandString("%H%/中"));
  EXPECT_EQ(tree.FindValue(HKCU, key, "")->Text, "default");
  EXPECT_EQ(tree.FindValue(HKCR, "mycom.listflash\\clsid", "")->Text, "{X}");
  EXPECT_TRUE(tree.KeyExists(HKCU, "software"));  // parents exist implicitly
  EXPECT_EQ(tree.FindValue(HKCR, key, "installpath"), nullptr);
}

TEST(RegistryFile, WritesTheTextByHand) {
  RegistryTree tree;
  tree.SetValue(HKCU, "\\SoftWare\\moviro\\", "installpath", RegistryValue::String("C:\\A \"b\""));
  tree.SetValue(HKCU, "SoftWare\\moviro", "n", RegistryValue::Integer(0xC0DE));
  tree.SetValue(HKCU, "SoftWare\\moviro", "", RegistryValue::ExpandString("%T%"));
  tree.SetValue(HKCU, "SoftWare\\moviro", "b", RegistryValue::Binary({1, 0xab}));
  // A line break cannot stand inside a quoted string, so this text is written as hex(1): ten
  // characters make 20 bytes, and the terminator 00,00 goes on the continuation line.
  tree.SetValue(HKCR, "x", "multi", RegistryValue::String("line\nbreak"));
  // HKEY_CLASSES_ROOT comes first although it was filled last, and the parent key SoftWare gets a
  // header of its own without values. Within a key the values keep the order in which they were
  // set.
  EXPECT_EQ(FormatRegistryFile(tree),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\x]\n"
            "\"multi\"=hex(1):6c,00,69,00,6e,00,65,00,0a,00,62,00,72,00,65,00,61,00,6b,00,\\\n"
            "  00,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\SoftWare]\n"
            "\n"
            "[HKEY_CURRENT_USER\\SoftWare\\moviro]\n"
            "\"installpath\"=\"C:\\\\A \\\"b\\\"\"\n"
            "\"n\"=dword:0000c0de\n"
            "@=hex(2):25,00,54,00,25,00,00,00\n"
            "\"b\"=hex:01,ab\n");
}

TEST(RegistryFile, RoundTripsAwkwardValues) {
  RegistryTree tree;
  // The last text is given with its length to keep its NULs: seven characters plus the literal's
  // own terminator make eight. It thus ends in two NULs, and parsing may strip only the one that
  // the format adds.
  const std::vector<std::string> texts = {
      "",    "\\",          "\"",         "tail\\",        "中文 ünï", "tab\there",
      "a=b", "[not a key]", "\\\\server", "trailing \\\\", "cr\rlf\n", std::string("nul\0in\0", 8)};
  for (size_t i = 0; i < texts.size(); ++i) {
    tree.SetValue(HKCU, "k\\sub key", "s" + std::to_string(i), RegistryValue::String(texts[i]));
    tree.SetValue(HKCU, "k\\sub key", "e" + std::to_string(i),
                  RegistryValue::ExpandString(texts[i]));
  }
  std::vector<uint8_t> many(300);
  // The cast keeps the low eight bits, so i = 37 gives 259 - 256 = 3. As 7 and 256 share no
  // factor, the first 256 entries hold every byte value once.
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i * 7);
  tree.SetValue(HKCU, "k", "long", RegistryValue::Binary(many));
  tree.SetValue(HKCU, "k", "name with \"quotes\" and \\", RegistryValue::Integer(0xffffffff));
  // A value without bytes must come back as an empty binary value, not vanish.
  tree.SetValue(HKCU, "k", "empty", RegistryValue::Binary({}));
  RegistryTree back = ParseRegistryFile(FormatRegistryFile(tree), "t.reg");
  EXPECT_TRUE(back == tree) << FormatRegistryFile(back);
}

TEST(RegistryFile, ReportsFileAndLineOfBadText) {
  struct Case {
    std::string text;
    std::string where;
  };
  const Case cases[] = {
      {"not a registry\n", "bad.reg:1:"},
      {"REGEDIT4\n\n\"v\"=\"outside\"\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=\"open\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=dword:123456789\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=dword:xyz\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=hex:1,2g\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=hex(2):41\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=hex(7):00,00\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=-\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\k]\n", "bad.reg:2:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k\n", "bad.reg:2:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\nv=\"x\"\n", "bad.reg:3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"a\"=hex:01,\\\n  02\n\"b\" \"x\"\n", "bad.reg:5:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"latin1\"=\"caf\xe9\"\n", "bad.reg:3:"},
  };
  for (const Case& c : cases) {
    try {
      ParseRegistryFile(c.text, "bad.reg");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Kind(), RegistryErrorKind::BadFile);
      // Searching backwards from position 0 can match only at the start, so the message must begin
      // with the file name and line.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what() << " for " << c.text;
    }
  }
}

TEST(RegistryFile, EmptyTextIsAnEmptyRegistry) {
  // Text without any content needs no header, whereas a first line with something else in it is an
  // error.
  EXPECT_TRUE(ParseRegistryFile("", "x") == RegistryTree());
  EXPECT_TRUE(ParseRegistryFile("\n\n", "x") == RegistryTree());
}

TEST(RegistryTree, KeysCompareWithoutCaseAndKeepTheirSpelling) {
  RegistryTree tree;
  EXPECT_TRUE(tree.CreateKey(HKCU, "\\SoftWare\\moviro\\"));
  EXPECT_FALSE(tree.CreateKey(HKCU, "software\\MOVIRO"));
  tree.SetValue(HKCU, "SOFTWARE\\moviro\\Sub", "V", RegistryValue::Integer(1));
  tree.SetValue(HKCU, "software\\moviro\\sub", "v", RegistryValue::Integer(2));
  EXPECT_EQ(tree.FindValue(HKCU, "SoftWare\\moviro\\sub", "V")->Number, 2u);
  // The second SetValue replaced the number but not the name, which stays as first written.
  EXPECT_EQ(tree.ValueNames(HKCU, "software\\moviro\\sub"), std::vector<std::string>{"V"});
  EXPECT_EQ(tree.SubKeyNames(HKCU, "software\\moviro"), std::vector<std::string>{"Sub"});
  // Each part of the path keeps its first spelling: SoftWare and moviro from CreateKey, Sub from
  // the first SetValue, although that call wrote SOFTWARE.
  EXPECT_NE(FormatRegistryFile(tree).find("[HKEY_CURRENT_USER\\SoftWare\\moviro\\Sub]"),
            std::string::npos);
}

TEST(RegistryTree, DeleteKeyTakesSubkeysButNotSiblings) {
  RegistryTree tree;
  tree.SetValue(HKCR, "CLSID\\{A}\\InprocServer32", "", RegistryValue::String("lib"));
  // This name begins with the text {A} but is no subkey of it, so deletion has to compare whole
  // path parts and not just a prefix.
  tree.SetValue(HKCR, "CLSID\\{A}x", "", RegistryValue::String("keep"));
  tree.SetValue(HKCR, "CLSID\\{B}", "", RegistryValue::String("keep"));
  EXPECT_TRUE(tree.DeleteKey(HKCR, "clsid\\{a}"));
  EXPECT_FALSE(tree.KeyExists(HKCR, "CLSID\\{A}\\InprocServer32"));
  EXPECT_FALSE(tree.KeyExists(HKCR, "CLSID\\{A}"));
  EXPECT_TRUE(tree.KeyExists(HKCR, "CLSID\\{A}x"));
  EXPECT_EQ(tree.SubKeyNames(HKCR, "CLSID"), (std::vector<std::string>{"{A}x", "{B}"}));
  EXPECT_FALSE(tree.DeleteKey(HKCR, "CLSID\\{A}"));
}

TEST(RegistryTree, RefusesNamesTheFileCannotHold) {
  RegistryTree tree;
  EXPECT_THROW(tree.CreateKey(HKCU, "a\nb"), ERegistryException);
  EXPECT_THROW(tree.SetValue(HKCU, "a", "x\ny", RegistryValue::Integer(1)), ERegistryException);
  // A path of backslashes alone means the root itself, which cannot hold values.
  EXPECT_THROW(tree.SetValue(HKCU, "\\", "root value", RegistryValue::Integer(1)),
               ERegistryException);
}

TEST(RegistryFile, FuzzCorpusReplays) {
  testsupport::ReplayFuzzCorpus(MOVIRO_REGISTRY_FILE_CORPUS);
}

}  // namespace
}  // namespace platform
