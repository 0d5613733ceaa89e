// The file-backed registry between processes, its errors and its default path.
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProcessTestSupport.h"
#include "platform/posix/PosixRegistry.h"

namespace platform {
namespace {

using testsupport::Child;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Tests the file-backed registry on real files, and how its default path is found. Each
// PosixRegistry test works in a TempDir of its own. Some let forked children write and then read
// in the parent; others put broken text, a link or a FIFO at the path before the registry uses it.
// They check the result or exception and, where it matters, the file left on disk, since a refused
// or abandoned write must leave it alone. The last test needs no file and only changes environment
// variables.
constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;
constexpr RootKey HKCR = RootKey::HKEY_CLASSES_ROOT;
// The outer backslashes are deliberate: lookups as software\MOVIRO must reach the same key.
const char kKey[] = "\\SoftWare\\moviro\\";

TEST(PosixRegistry, ValuesWrittenByOneProcessAreReadByAnother) {
  TempDir dir;
  const std::string path = dir / "cfg/moviro/user.reg";  // folders made on first write
  Child writer([&] {
    PosixRegistry registry(path);
    registry.WriteString(HKCU, kKey, "installpath", "/home/u/Mo viro/");
    registry.WriteExpandString(HKCU, kKey, "expand", "%HOME%/x");
    registry.WriteInteger(HKCU, kKey, "number", 0xfffffffe);
    registry.WriteBinary(HKCU, kKey, "bytes", {0, 1, 2, 255});
    registry.WriteString(HKCR, "mycom.ListFlash\\CLSID", "", "{GUID}");
    return 0;
  });
  // An exception in the child ends it with 98 and a signal gives -1, so a failed write shows here.
  // Waiting first also ensures that the file is complete before it is read.
  ASSERT_EQ(writer.Wait(), 0);

  PosixRegistry registry(path);
  EXPECT_EQ(registry.ReadString(HKCU, "software\\MOVIRO", "INSTALLPATH"), "/home/u/Mo viro/");
  EXPECT_EQ(registry.ReadString(HKCU, kKey, "expand"), "%HOME%/x");  // not expanded
  EXPECT_EQ(registry.ReadInteger(HKCU, kKey, "number"), 0xfffffffeu);
  EXPECT_EQ(registry.ReadValue(HKCU, kKey, "bytes")->Bytes, (std::vector<uint8_t>{0, 1, 2, 255}));
  EXPECT_EQ(registry.ReadString(HKCR, "MYCOM.LISTFLASH\\clsid", ""), "{GUID}");
  EXPECT_EQ(registry.ReadString(HKCU, kKey, "missing"), "");
  EXPECT_EQ(ReadFile(path).rfind("REGEDIT4\n", 0), 0u);
}

TEST(PosixRegistry, ConcurrentWritersLoseNothing) {
  TempDir dir;
  const std::string path = dir / "user.reg";
  constexpr int kWriters = 6, kEach = 15;
  std::vector<std::unique_ptr<Child>> writers;
  // A child starts running as soon as it is constructed, and nothing is waited for until all are
  // started, so the writers can overlap. Each opens its own registry after the fork and shares
  // only the file with the others.
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::make_unique<Child>([&, w] {
      PosixRegistry registry(path);
      for (int i = 0; i < kEach; ++i) {
        // The names differ for every writer and round, so 6 * 15 = 90 values must remain. A writer
        // that stored a stale copy of the file would wipe out values of the others and lower the
        // count.
        registry.WriteInteger(HKCU, "k", "w" + std::to_string(w) + "_" + std::to_string(i), i);
      }
      return 0;
    }));
  }
  // If this fails the test returns at once, and the destructor of Child kills and reaps the
  // writers not yet waited for.
  for (auto& writer : writers) ASSERT_EQ(writer->Wait(), 0);
  PosixRegistry registry(path);
  EXPECT_EQ(registry.GetValueNames(HKCU, "k").size(), size_t{kWriters * kEach});
}

TEST(PosixRegistry, ValueOfAnotherTypeIsAnInvalidDataTypeError) {
  TempDir dir;
  PosixRegistry registry(dir / "user.reg");
  registry.WriteInteger(HKCU, kKey, "installpath", 7);
  registry.WriteString(HKCU, kKey, "text", "7");
  try {
    registry.ReadString(HKCU, kKey, "installpath");
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Kind(), RegistryErrorKind::InvalidDataType);
    EXPECT_STREQ(e.what(), "Invalid data type for 'installpath'");
  }
  // Text that looks like a number is not converted either.
  EXPECT_THROW(registry.ReadInteger(HKCU, kKey, "text"), ERegistryException);
}

TEST(PosixRegistry, UnparsableFileIsReportedAndNeverOverwritten) {
  TempDir dir;
  const std::string path = dir / "user.reg";
  const std::string broken = "REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"v\"=dword:zz\n\"w\"=\"x\"\n";
  WriteFile(path, broken);
  PosixRegistry registry(path);
  try {
    registry.ReadString(HKCU, "k", "w");
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Kind(), RegistryErrorKind::BadFile);
    EXPECT_EQ(std::string(e.what()).rfind(path + ":3:", 0), 0u) << e.what();
  }
  // Opening a key reports the failure by its result.
  EXPECT_FALSE(registry.OpenKey(HKCU, kKey, true));
  // Writing over a file that cannot be parsed would lose its other content, so the write throws
  // and the bytes stay the same.
  EXPECT_THROW(registry.WriteString(HKCU, "k", "w", "y"), ERegistryException);
  EXPECT_EQ(ReadFile(path), broken);
}

TEST(PosixRegistry, OpenKeyCreatesOrReportsAKeyThatCannotBeMade) {
  TempDir dir;
  PosixRegistry registry(dir / "user.reg");
  EXPECT_FALSE(registry.OpenKey(HKCU, kKey, false));
  EXPECT_TRUE(registry.OpenKey(HKCU, kKey, true));
  EXPECT_TRUE(registry.KeyExists(HKCU, "SOFTWARE\\MOVIRO"));
  EXPECT_EQ(registry.GetValueNames(HKCU, kKey), std::vector<std::string>{});
  // Deleting the parent takes the key below it along.
  EXPECT_TRUE(registry.DeleteKey(HKCU, "software"));
  EXPECT_FALSE(registry.KeyExists(HKCU, kKey));

  // A regular file stands where the path needs a folder, so plain/sub cannot be created. OpenKey
  // reports that by returning false, WriteString by throwing.
  WriteFile(dir / "plain", "");
  PosixRegistry unwritable(dir / "plain/sub/user.reg");  // a folder that cannot exist
  EXPECT_FALSE(unwritable.OpenKey(HKCU, kKey, true));
  EXPECT_THROW(unwritable.WriteString(HKCU, kKey, "v", "x"), ERegistryException);
}

// A registry file that is a link stays a link (its target is written) and keeps
// the mode its owner gave it, through a relative link too.
TEST(PosixRegistry, WritingKeepsALinkedFileALinkAndItsMode) {
  TempDir dir;
  const std::string target = dir / "real.reg";
  WriteFile(target, "REGEDIT4\n");
  // Set explicitly, since the umask affects the mode of a new file. 0640 also differs from the
  // 0600 that the registry gives a file it creates, so a replaced file would be noticed.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // A relative target counts from the folder of the link, not from the working directory of the
  // process.
  ASSERT_EQ(::symlink("real.reg", (dir / "user.reg").c_str()), 0);
  PosixRegistry registry(dir / "user.reg");
  registry.WriteString(HKCU, "k", "a", "1");
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it. A write that renamed a new file
  // over the link would leave a regular file here.
  ASSERT_EQ(::lstat((dir / "user.reg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(PosixRegistry(target).ReadString(HKCU, "k", "a"), "1");

  // A link whose target is not there yet gets the target made (mode 0600).
  ASSERT_EQ(::symlink((dir / "later.reg").c_str(), (dir / "dangling.reg").c_str()), 0);
  // The target is missing at this point, so the write has to create later.reg and not put a file
  // in place of the link.
  PosixRegistry(dir / "dangling.reg").WriteString(HKCU, "k", "b", "2");
  ASSERT_EQ(::lstat((dir / "dangling.reg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat((dir / "later.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A FIFO (or anything else but a regular file) in the file's place is refused
// at once instead of blocking the reader; a key cannot be opened there.
TEST(PosixRegistry, FileThatIsNotRegularIsRefused) {
  TempDir dir;
  const std::string path = dir / "user.reg";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  PosixRegistry registry(path);
  try {
    registry.ReadString(HKCU, "k", "a");
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Kind(), RegistryErrorKind::Io);
    EXPECT_EQ(std::string(e.what()), "Registry file '" + path + "' is not a regular file");
  }
  EXPECT_THROW(registry.WriteString(HKCU, "k", "a", "1"), ERegistryException);
  EXPECT_FALSE(registry.OpenKey(HKCU, kKey, true));
  struct stat st {};
  // The refused write must not have replaced the FIFO with a regular file.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(PosixRegistry, FailedUpdateLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir / "user.reg";
  PosixRegistry registry(path);
  registry.WriteString(HKCU, "k", "a", "1");
  const std::string before = ReadFile(path);
  // The writer changes the tree before it throws, so this shows that nothing is saved until it has
  // returned.
  EXPECT_THROW(registry.Update([](RegistryTree& tree) {
    tree.SetValue(HKCU, "k", "b", RegistryValue::String("2"));
    throw std::runtime_error("caller gave up");
  }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(path), before);
}

TEST(RegistryFilePath, FollowsTheEnvironment) {
  struct Case {
    const char* registry;
    const char* config;
    const char* home;
    std::string expected;
  };
  // MOVIRO_REGISTRY wins and is used as it stands, then XDG_CONFIG_HOME, then .config under HOME.
  // The third case shows that an empty variable counts as unset.
  const Case cases[] = {
      {"/r/x.reg", "/c", "/h", "/r/x.reg"},
      {nullptr, "/c", "/h", "/c/moviro/user.reg"},
      {"", "", "/h", "/h/.config/moviro/user.reg"},
      {nullptr, nullptr, "/h", "/h/.config/moviro/user.reg"},
  };
  // A null pointer removes the variable, while an empty string sets it to nothing; the cases need
  // both.
  auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    set("MOVIRO_REGISTRY", c.registry);
    set("XDG_CONFIG_HOME", c.config);
    set("HOME", c.home);
    EXPECT_EQ(RegistryFilePath(), c.expected);
  }
}

}  // namespace
}  // namespace platform
