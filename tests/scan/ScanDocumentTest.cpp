// The movie scan over the in-memory document: which entries yield movies, resolution,
// de-duplication, and how failures of the document end the scan.
#include "scan/ScanDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/MemoryDocument.h"
#include "scan/ScanError.h"

namespace scan {
namespace {

using Op = TMemoryDocument::Op;

// Runs ScanDocument over an in-memory document that counts its calls and can be told to fail at a
// chosen one. The tests check which entries reach the list, how often the document is asked, and
// what the list holds after an error. The fixture declares the collation ahead of the list because
// the list is built from it.
class ScanDocumentTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Collation> collation_ = platform::MakeCollation("en_US");
  TFlashUrls list_{*collation_};
};

TEST_F(ScanDocumentTest, AppendsFlashMoviesOnlyOnceInDocumentOrder) {
  TMemoryDocument doc("http://host/dir/page.html");
  doc.AddElement();
  doc.AddFlash("a.swf");
  doc.AddObject();        // no control
  doc.AddOtherControl();  // not a Flash player
  doc.AddFlash("/m/B.swf?x=1");
  doc.AddFlash("A.SWF");  // same as the first, other letter case
  // The query is cut off before the comparison, which makes this the first movie again.
  doc.AddFlash("http://host/dir/a.swf?again");
  doc.AddFlash("http://other/c.swf");
  // The caller's spelling stays in the list; the page's lower-case address counts as a repeat and
  // does not replace it.
  list_.Add("http://OTHER/C.swf");  // already listed by the caller
  ScanDocument(doc, list_);
  EXPECT_EQ(list_.Items(), (std::vector<std::string>{"http://OTHER/C.swf", "http://host/dir/a.swf",
                                                     "http://host/m/B.swf"}));
  EXPECT_EQ(doc.Calls(Op::kLength), 1);    // read once, before the loop
  // Five Flash entries, repeats included, since a repeat is recognised only after its address has
  // been resolved.
  EXPECT_EQ(doc.Calls(Op::kLocation), 5);  // afresh for every movie
}

TEST_F(ScanDocumentTest, PagesWithoutMoviesLeaveTheListAlone) {
  TMemoryDocument empty("http://host/");
  ScanDocument(empty, list_);
  TMemoryDocument other("http://host/");
  other.AddOtherControl();
  other.AddElement();
  ScanDocument(other, list_);
  EXPECT_TRUE(list_.empty());
}

TEST_F(ScanDocumentTest, FailuresEndTheScanWithTheirResultCodeAndKeepEarlierEntries) {
  const int32_t kAccessDenied = static_cast<int32_t>(0x80070005u);
  struct Case {
    const char* what;
    Op op;
    // Counted from 1. For calls made per entry the list keeps one movie fewer: when the second
    // location call fails, only one.swf has been added.
    int occurrence;
    size_t entriesKept;
  };
  const Case cases[] = {
      {"document", Op::kGetDocument, 1, 0}, {"all", Op::kAll, 1, 0},
      {"length", Op::kLength, 1, 0},        {"item", Op::kItem, 3, 2},
      {"element", Op::kAsElement, 2, 1},    {"object element", Op::kAsObjectElement, 3, 2},
      {"object", Op::kObject, 2, 1},        {"flash player", Op::kAsFlashPlayer, 2, 1},
      {"movie", Op::kMovie, 2, 1},          {"location", Op::kLocation, 2, 1},
  };
  for (const Case& c : cases) {
    TMemoryDocument doc("http://host/p.html");
    doc.AddFlash("one.swf");
    doc.AddFlash("two.swf");
    doc.AddFlash("three.swf");
    doc.FailOn(c.op, c.occurrence, kAccessDenied);
    // The fixture's list is shared by all rows, so leftovers would spoil the count.
    list_.Clear();
    try {
      ScanDocument(doc, list_);
      // Does not leave the function, so the other rows still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EScanError& e) {
      EXPECT_EQ(e.HResult(), kAccessDenied) << c.what;
    }
    EXPECT_EQ(list_.size(), c.entriesKept) << c.what;
  }
}

TEST_F(ScanDocumentTest, NotADocumentOrNotAnElementIsANoInterfaceError) {
  TMemoryDocument notDoc;
  notDoc.SetNotDocument();
  try {
    ScanDocument(notDoc, list_);
    FAIL() << "no error";
  } catch (const EScanError& e) {
    EXPECT_EQ(e.HResult(), kE_NOINTERFACE);
  }

  TMemoryDocument doc("http://host/p.html");
  doc.AddFlash("first.swf");
  doc.AddNonElement();
  // Must stay out of the list: a non-element ends the scan and is not skipped.
  doc.AddFlash("never.swf");
  EXPECT_THROW(ScanDocument(doc, list_), EScanError);
  EXPECT_EQ(list_.Items(), std::vector<std::string>{"http://host/first.swf"});
}

}  // namespace
}  // namespace scan
