// The three methods over doubles of the scanner, companion link, window and notifier.
#include "automation/ListFlash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HtmlDocumentObject.h"
#include "automation/ComDocumentSource.h"
#include "com/ErrorInfo.h"
#include "scan/MemoryDocument.h"
#include "scan/ScanError.h"

namespace automation {
namespace {

using host::CreateHtmlDocumentObject;
using host::CreatePlainObject;

using com::ComPtr;
using com::HRESULT;
using com::Variant;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs real TListFlash objects against fakes that write what happens into one shared Log. A call
// enters through dealdoc, scan or scannew, the module asks FakeServices for the companion, a
// window and the page scan, and FakeWindow records its list when it is shown. The tests then
// compare the Log, the module's own state and the COM error object with what the call should have
// left behind. The Log belongs to FakeServices and has to outlive every window, because the
// windows hold a reference to it.
struct Log {
  int windowsCreated = 0;
  int windowsAlive = 0;
  std::vector<std::vector<std::string>> shown;  // the list of every window shown
  int companionStarts = 0;
  std::vector<std::string> notices;
};

class FakeWindow : public FlashListWindow {
 public:
  explicit FakeWindow(Log& log) : log_(log) {
    ++log_.windowsCreated;
    ++log_.windowsAlive;
  }
  // Lowering the count here lets a test prove that the window was destroyed and not merely closed,
  // on the failure path too.
  ~FakeWindow() override { --log_.windowsAlive; }
  void SetFlashsInWeb(const std::vector<std::string>& urls) override { urls_ = urls; }
  void BuildFlashItems() override { built_ = true; }
  void ShowModal() override {
    // A failed ASSERT returns from this method, so a window shown before BuildFlashItems fails the
    // test and also leaves no entry in shown.
    ASSERT_TRUE(built_);
    log_.shown.push_back(urls_);
  }

 private:
  Log& log_;
  std::vector<std::string> urls_;
  bool built_ = false;
};

class FakeServices : public ListFlashServices {
 public:
  bool StartCompanionIfNeeded() override {
    // True means that this call started the companion. The flag is left unchanged, so with it
    // false each further call counts as another start.
    if (companionRunning) return false;
    ++log.companionStarts;
    return true;
  }
  // A plain rendition of the page scan: every Flash movie, unless the list holds it already.
  void ScanDocument(com::IDispatch* document, scan::TFlashUrls& urls) override {
    auto doc = ComDocumentSource(document).GetDocument();
    // The code and the text of this exception are what the failing call must return and put in the
    // error object.
    if (!doc) throw scan::EScanError("not an HTML document", com::E_NOINTERFACE);
    auto all = doc->All();
    for (int i = 0; i < all->Length(); ++i) {
      auto object = all->Item(i)->AsElement()->AsObjectElement();
      // An element that is no object, an object without a control and a control that is no Flash
      // player each give null here, and the chain skips them.
      auto control = object ? object->Object() : nullptr;
      auto player = control ? control->AsFlashPlayer() : nullptr;
      // The list may already hold URLs given to scannew, so this check also drops page movies the
      // caller named. It has to ignore letter case for the "another letter case" row below to
      // hold.
      if (player && !urls.Contains(player->Movie())) urls.Add(player->Movie());
    }
  }
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override {
    return std::make_unique<FakeWindow>(log);
  }
  void LogEvent(const std::string& text) override { log.notices.push_back(text); }

  bool companionRunning = true;
  Log log;
};

class ListFlashTest : public ::testing::Test {
 protected:
  // Clears the error object, so that a failure left by an earlier test cannot satisfy
  // ExpectErrorObject.
  void SetUp() override { com::SetErrorInfo(std::nullopt); }

  // Attach takes over the reference that Create returns; adding another would keep the object
  // alive after the test.
  ComPtr<IListFlash> NewObject() { return ComPtr<IListFlash>::Attach(TListFlash::Create(module)); }
  // A page at http://host/dir/page.html whose object elements hold these Flash movies.
  static ComPtr<com::IDispatch> Page(const std::vector<std::string>& movies) {
    auto page = std::make_shared<scan::TMemoryDocument>("http://host/dir/page.html");
    for (const auto& m : movies) page->AddFlash(m);
    return CreateHtmlDocumentObject(page);
  }
  static Variant Strings(std::vector<std::string> urls) {
    com::SafeArray array;
    for (auto& u : urls) array.Elements.push_back(Variant::FromString(u));
    return Variant(std::move(array));
  }
  void ExpectErrorObject(const std::string& description) {
    auto info = com::GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Guid, IID_IListFlash);
    EXPECT_EQ(info->Source, "mycom.ListFlash");
    EXPECT_EQ(info->Description, description);
  }

  FakeServices services;
  std::unique_ptr<platform::Collation> collation = platform::MakeCollation("en_US");
  // Declared last because it is built from the two members above: they are initialised before it
  // and destroyed after it.
  ListFlashModule module{services, *collation};
};

TEST_F(ListFlashTest, DealdocShowsThePageMoviesAndDestroysTheWindow) {
  auto object = NewObject();
  // The temporary page lives until the end of the full expression, so the raw pointer stays valid
  // for the whole call.
  EXPECT_EQ(object->dealdoc(Page({"http://a/1.swf", "http://a/2.swf"}).Get()), com::S_OK);
  ASSERT_EQ(services.log.shown.size(), 1u);
  EXPECT_THAT(services.log.shown[0], ElementsAre("http://a/1.swf", "http://a/2.swf"));
  EXPECT_EQ(services.log.windowsAlive, 0);
  // The module's pointer to the open window must be cleared as well, or it would dangle once the
  // window is destroyed.
  EXPECT_EQ(module.FormShowAllSwf, nullptr);
  EXPECT_EQ(services.log.companionStarts, 0);
}

TEST_F(ListFlashTest, PageWithoutMoviesStillOpensTheWindow) {
  EXPECT_EQ(NewObject()->dealdoc(Page({}).Get()), com::S_OK);
  ASSERT_EQ(services.log.shown.size(), 1u);
  EXPECT_THAT(services.log.shown[0], IsEmpty());
}

// The URL list lives in the module and outlasts a call, so dealdoc has to start from an empty one.
// Without that the second window would list both pages' movies.
TEST_F(ListFlashTest, SecondDealdocListsOnlyTheSecondPage) {
  auto object = NewObject();
  object->dealdoc(Page({"http://a/1.swf"}).Get());
  object->dealdoc(Page({"http://b/2.swf"}).Get());
  ASSERT_EQ(services.log.shown.size(), 2u);
  EXPECT_THAT(services.log.shown[1], ElementsAre("http://b/2.swf"));
  EXPECT_THAT(module.FlashUrls.Items(), ElementsAre("http://b/2.swf"));
}

TEST_F(ListFlashTest, ScanFailureDestroysTheWindowAndKeepsTheResultCode) {
  auto object = NewObject();
  auto notADocument = CreatePlainObject();
  EXPECT_EQ(object->dealdoc(notADocument.Get()), com::E_NOINTERFACE);
  // The window is created before the page is scanned, so a failing scan has one to destroy: one
  // created, none alive, none shown.
  EXPECT_EQ(services.log.windowsCreated, 1);
  EXPECT_EQ(services.log.windowsAlive, 0);
  EXPECT_TRUE(services.log.shown.empty());
  EXPECT_EQ(module.FormShowAllSwf, nullptr);
  ExpectErrorObject("not an HTML document");

  // scan passes dealdoc's failure on as its own, with the same description.
  EXPECT_EQ(object->scan(notADocument.Get()), com::E_NOINTERFACE);
  ExpectErrorObject("not an HTML document");
}

TEST_F(ListFlashTest, ScanStartsTheCompanionOnlyWhenItIsNotRunning) {
  auto object = NewObject();
  EXPECT_EQ(object->scan(Page({"http://a/1.swf"}).Get()), com::S_OK);
  EXPECT_EQ(services.log.companionStarts, 0);
  services.companionRunning = false;
  EXPECT_EQ(object->scan(Page({}).Get()), com::S_OK);
  EXPECT_EQ(services.log.companionStarts, 1);
  EXPECT_THAT(services.log.notices, IsEmpty());  // scan gives no notice
  EXPECT_EQ(services.log.shown.size(), 2u);
}

// Duplicates are treated differently by origin: given URLs are kept as they come, while a page
// movie is added only if the list lacks it. In the second row two equal URLs and one page movie
// make three entries; in the third the page movie matches the given one, so one entry remains in
// the caller's spelling.
TEST_F(ListFlashTest, ScannewListsTheGivenUrlsBeforeThePageMovies) {
  struct Case {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"empty array", {}, {"http://host/dir/a.swf"}},
      {"same URL twice",
       {"http://x/m.swf", "http://x/m.swf"},
       {"http://x/m.swf", "http://x/m.swf", "http://host/dir/a.swf"}},
      {"page movie in another letter case", {"HTTP://HOST/DIR/A.SWF"}, {"HTTP://HOST/DIR/A.SWF"}},
  };
  for (const auto& c : cases) {
    // Assigning to the Log in place empties it for the next case, so that shown holds exactly one
    // list each time.
    services.log = Log{};
    EXPECT_EQ(NewObject()->scannew(Strings(c.given), Page({"http://host/dir/a.swf"}).Get()),
              com::S_OK)
        << c.name;
    ASSERT_EQ(services.log.shown.size(), 1u) << c.name;
    EXPECT_EQ(services.log.shown[0], c.listed) << c.name;
  }
}

TEST_F(ListFlashTest, ScannewConvertsElementsAndHonoursTheLowerBound) {
  // With a lower bound of 3 the two elements sit at indexes 3 and 4, so a loop starting at 0 would
  // miss them. The integer 12 is turned into the text "12".
  com::SafeArray array{3, {Variant(std::int32_t{12}), Variant::FromString("b.swf")}};
  EXPECT_EQ(NewObject()->scannew(Variant(array), Page({}).Get()), com::S_OK);
  EXPECT_THAT(services.log.shown.at(0), ElementsAre("12", "b.swf"));
}

TEST_F(ListFlashTest, ScannewRefusesWhatIsNotAnArrayOfTexts) {
  auto object = NewObject();
  auto plain = CreatePlainObject();
  struct Case {
    const char* name;
    Variant urls;
    std::string message;
  };
  const Case cases[] = {
      {"string", Variant::FromString("http://a/1.swf"), "Variant of type (OleStr) is not an array"},
      {"number", Variant(std::int32_t{3}), "Variant of type (Integer) is not an array"},
      {"object", Variant(plain.Get()), "Variant of type (Dispatch) is not an array"},
      {"array holding an object", Variant(com::SafeArray{0, {Variant(plain.Get())}}),
       "Could not convert variant of type (Dispatch) into type (String)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(object->scannew(c.urls, Page({"a.swf"}).Get()), com::E_UNEXPECTED) << c.name;
    ExpectErrorObject(c.message);
  }
  // The array is converted before a window is made, so a refused argument leaves nothing to clean
  // up, unlike the scan failure above.
  EXPECT_EQ(services.log.windowsCreated, 0);
}

TEST_F(ListFlashTest, ScannewNoticeOnlyWhenItStartedTheCompanion) {
  auto object = NewObject();
  object->scannew(Strings({}), Page({}).Get());
  EXPECT_THAT(services.log.notices, IsEmpty());
  // The first call found the companion running and gave no notice; this one has to start it, so
  // exactly one notice is recorded over both calls.
  services.companionRunning = false;
  object->scannew(Strings({}), Page({}).Get());
  EXPECT_THAT(services.log.notices, ElementsAre(kBackgroundDownloadNotice));
}

TEST_F(ListFlashTest, LateBoundCallsGoThroughTheTypeLibrary) {
  auto object = NewObject();
  auto page = Page({"http://host/dir/a.swf"});
  // The name is given in capitals to show that lookup ignores case. The arguments are listed in
  // declaration order, the URLs before the document.
  com::InvokeMethod(object.Get(), "SCANNEW", {Strings({"http://x/1.swf"}), Variant(page.Get())});
  EXPECT_THAT(services.log.shown.at(0), ElementsAre("http://x/1.swf", "http://host/dir/a.swf"));

  try {
    // A failure inside a late-bound call reaches the caller as EComError, with the code and text
    // that a direct call leaves in its result and error object.
    com::InvokeMethod(object.Get(), "scannew", {Variant(std::int32_t{1}), Variant(page.Get())});
    FAIL();
  } catch (const com::EComError& e) {
    EXPECT_EQ(e.Code(), com::E_UNEXPECTED);
    EXPECT_STREQ(e.what(), "Variant of type (Integer) is not an array");
  }

  std::uint32_t count = 0;
  ComPtr<com::ITypeInfo> info;
  EXPECT_EQ(object->GetTypeInfoCount(&count), com::S_OK);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(object->GetTypeInfo(0, 0, info.Put()), com::S_OK);
  EXPECT_EQ(info->Description().Iid, IID_IListFlash);
}

TEST_F(ListFlashTest, ObjectAnswersItsInterfacesOnly) {
  auto object = NewObject();
  ComPtr<com::IUnknown> unknown;
  EXPECT_EQ(object->QueryInterface(com::IUnknown::kIid, unknown.PutVoid()), com::S_OK);
  EXPECT_TRUE(com::QueryAs<com::IDispatch>(object.Get()));
  EXPECT_TRUE(com::QueryAs<IListFlash>(object.Get()));
  // The object takes a document as an argument but is not one itself, so the query must come back
  // empty.
  EXPECT_FALSE(com::QueryAs<com::IHTMLDocument2>(object.Get()));
}

}  // namespace
}  // namespace automation
