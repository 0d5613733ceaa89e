// The page model survives the trip through automation objects and back, and failing browser
// calls keep their result codes.
#include "automation/ComDocumentSource.h"

#include <gtest/gtest.h>

#include "HtmlDocumentObject.h"
#include "scan/MemoryDocument.h"
#include "scan/ScanError.h"

namespace automation {
namespace {

using host::CreateHtmlDocumentObject;
using host::CreatePlainObject;

using Op = scan::TMemoryDocument::Op;

// Follows the chain without null checks, so item i must be a Flash object.
std::shared_ptr<const scan::TFlashPlayer> PlayerAt(const scan::THtmlDocument& doc, int i) {
  return doc.All()->Item(i)->AsElement()->AsObjectElement()->Object()->AsFlashPlayer();
}

// The order of the Add calls fixes the indexes checked below: 0 a plain element, 1 no element, 2
// an object without a control, 3 a foreign control, 4 the movie.
TEST(ComDocumentSourceTest, PageReadsTheSameThroughTheDocumentObject) {
  auto page = std::make_shared<scan::TMemoryDocument>("http://host/dir/page.html");
  page->AddElement();
  page->AddNonElement();
  page->AddObject();
  page->AddOtherControl();
  page->AddFlash("a.swf");
  auto object = CreateHtmlDocumentObject(page);
  ComDocumentSource source(object.Get());
  auto doc = source.GetDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Location(), "http://host/dir/page.html");
  auto all = doc->All();
  ASSERT_EQ(all->Length(), 5);

  // The chain breaks off at a different step for each kind of item, and a null marks the break; an
  // index one past the end (5) gives null too instead of raising.
  EXPECT_EQ(all->Item(0)->AsElement()->AsObjectElement(), nullptr);
  EXPECT_EQ(all->Item(1)->AsElement(), nullptr);
  EXPECT_EQ(all->Item(2)->AsElement()->AsObjectElement()->Object(), nullptr);
  EXPECT_EQ(all->Item(3)->AsElement()->AsObjectElement()->Object()->AsFlashPlayer(), nullptr);
  EXPECT_EQ(PlayerAt(*doc, 4)->Movie(), "a.swf");
  EXPECT_EQ(all->Item(5), nullptr);
}

// Both a missing interface and a null pointer yield a null document, not an error.
TEST(ComDocumentSourceTest, ObjectWithoutTheDocumentInterfaceIsNoDocument) {
  auto plain = CreatePlainObject();
  EXPECT_EQ(ComDocumentSource(plain.Get()).GetDocument(), nullptr);
  EXPECT_EQ(ComDocumentSource(nullptr).GetDocument(), nullptr);
}

TEST(ComDocumentSourceTest, FailingBrowserCallRaisesWithItsResultCode) {
  const std::int32_t code = static_cast<std::int32_t>(0x80070005u);
  // The three calls in the try block together reach all six operations: All, Length, then Item,
  // Object and Movie through PlayerAt, then Location. A fresh page per round keeps one failure
  // from leaking into the next.
  for (Op op : {Op::kAll, Op::kLength, Op::kItem, Op::kObject, Op::kMovie, Op::kLocation}) {
    auto page = std::make_shared<scan::TMemoryDocument>("http://h/");
    page->AddFlash("a.swf");
    page->FailOn(op, 1, code);
    // The source and the automation object are temporaries gone after this statement, so the
    // returned document has to keep alive what it reads from.
    auto doc = ComDocumentSource(CreateHtmlDocumentObject(page).Get()).GetDocument();
    try {
      doc->All()->Length();
      PlayerAt(*doc, 0)->Movie();
      doc->Location();
      ADD_FAILURE() << "no error for op " << static_cast<int>(op);
    } catch (const scan::EScanError& e) {
      EXPECT_EQ(e.HResult(), code) << static_cast<int>(op);
    }
  }
}

// Location and movie both carry Chinese characters, so a lossy conversion in either direction
// breaks the comparison.
TEST(ComDocumentSourceTest, TextsKeepNonAsciiCharacters) {
  auto page = std::make_shared<scan::TMemoryDocument>("http://主机/页.html");
  page->AddFlash("电影.swf");
  auto doc = ComDocumentSource(CreateHtmlDocumentObject(page).Get()).GetDocument();
  EXPECT_EQ(doc->Location(), "http://主机/页.html");
  EXPECT_EQ(PlayerAt(*doc, 0)->Movie(), "电影.swf");
}

}  // namespace
}  // namespace automation
