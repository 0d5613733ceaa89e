// The page model survives the trip through automation objects and back, and failing browser
// calls keep their result codes.
#include "automation/ComDocumentSource.h"

#include <gtest/gtest.h>

#include "automation/ComObjects.h"
#include "automation/HtmlDocumentObject.h"
#include "automation/MemoryDocument.h"

namespace automation {
namespace {

using testing::Flash;
using testing::MakePage;
using testing::MemoryElement;
using testing::Of;

TEST(ComDocumentSourceTest, PageReadsTheSameThroughTheDocumentObject) {
  auto object = CreateHtmlDocumentObject(MakePage(
      "http://host/dir/page.html", {Of(MemoryElement::kPlain), Of(MemoryElement::kEmptyObject),
                                    Of(MemoryElement::kOtherControl), Flash("a.swf")}));
  ComDocumentSource source(object.Get());
  auto doc = source.GetDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Location(), "http://host/dir/page.html");
  auto all = doc->All();
  ASSERT_EQ(all->Length(), 4);

  EXPECT_EQ(all->Item(0)->AsElement()->AsObjectElement(), nullptr);
  EXPECT_EQ(all->Item(1)->AsElement()->AsObjectElement()->Object(), nullptr);
  EXPECT_EQ(all->Item(2)->AsElement()->AsObjectElement()->Object()->AsFlashPlayer(), nullptr);
  EXPECT_EQ(all->Item(3)->AsElement()->AsObjectElement()->Object()->AsFlashPlayer()->Movie(),
            "a.swf");
  EXPECT_EQ(all->Item(4), nullptr);
}

TEST(ComDocumentSourceTest, ObjectWithoutTheDocumentInterfaceIsNoDocument) {
  auto plain = CreatePlainObject();
  EXPECT_EQ(ComDocumentSource(plain.Get()).GetDocument(), nullptr);
  EXPECT_EQ(ComDocumentSource(nullptr).GetDocument(), nullptr);
}

TEST(ComDocumentSourceTest, FailingBrowserCallRaisesWithItsResultCode) {
  const std::int32_t code = static_cast<std::int32_t>(0x80070005u);
  auto object =
      CreateHtmlDocumentObject(MakePage("http://h/", {{MemoryElement::kFlash, "a.swf", code}}));
  auto player = ComDocumentSource(object.Get())
                    .GetDocument()
                    ->All()
                    ->Item(0)
                    ->AsElement()
                    ->AsObjectElement()
                    ->Object()
                    ->AsFlashPlayer();
  try {
    player->Movie();
    FAIL();
  } catch (const scan::EScanError& e) {
    EXPECT_EQ(e.HResult(), code);
  }
}

TEST(ComDocumentSourceTest, TextsKeepNonAsciiCharacters) {
  auto object = CreateHtmlDocumentObject(MakePage("http://主机/页.html", {Flash("电影.swf")}));
  auto doc = ComDocumentSource(object.Get()).GetDocument();
  EXPECT_EQ(doc->Location(), "http://主机/页.html");
  EXPECT_EQ(doc->All()->Item(0)->AsElement()->AsObjectElement()->Object()->AsFlashPlayer()->Movie(),
            "电影.swf");
}

}  // namespace
}  // namespace automation
