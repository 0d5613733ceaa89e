// The tokenizer and expression parser bases of filter texts: TSyntaxParserBase
// scans tokens, TExprParserBase owns the tree and evaluates it. TFilterParser
// (FilterParser.h) adds the grammar and the fields of a dataset. Used from one
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ExprNodes.h"
#include "platform/Locale.h"

namespace engine {

// Token kinds.
enum TExprToken : uint8_t {
  etEnd = 0,
  etSymbol = 1,
  etName = 2,
  etNumLiteral = 3,
  etCharLiteral = 4,
  etLParen = 5,
  etRParen = 6,
  etEQ = 7,
  etNE = 8,
  etGE = 9,
  etLE = 10,
  etGT = 11,
  etLT = 12,
  etADD = 13,
  etSUB = 14,
  etMUL = 15,
  etDIV = 16,
  etComma = 17,
  etLIKE = 19,
  etIN = 22,
};

// Longest string literal kept; the rest of a longer one is dropped.
inline constexpr size_t kMaxLiteralLength = 256;
// Deepest nesting of parentheses, function calls and IN lists, and the
// deepest tree, so that neither parsing nor evaluation can exhaust the stack.
inline constexpr int32_t kMaxExprNesting = 128;
inline constexpr int32_t kMaxExprDepth = 512;

// A field of the dataset as filter operands see it.
struct TExprField {
  int32_t Index = -1;
  TFieldType FieldType = ftUnknown;
  int32_t DataSize = 0;  // bytes of the value in a record buffer (text: size + 1)
};

class TSyntaxParserBase {
 public:
  explicit TSyntaxParserBase(const platform::Locale& locale) : Locale(locale) {}
  virtual ~TSyntaxParserBase() = default;

  const platform::Locale& Locale;
  std::string Text;
  size_t ScanPos = 0;
  TExprToken Token = etEnd;
  TExprToken PrevToken = etEnd;
  std::string TokenText;
  size_t TokenStart = 0;

  // Skips blanks, at most one comment, and blanks again.
  virtual void SkipBlanks();
  // Scans the token at ScanPos.
  virtual void ScanToken() = 0;
  void NextToken();
  // The current token for a message: its source text in quotes, or "nothing".
  std::string TokenName() const;
};

class TExprParserBase : public TSyntaxParserBase {
 public:
  explicit TExprParserBase(const platform::Locale& locale)
      : TSyntaxParserBase(locale), Nodes(*this) {}

  TExprNodes Nodes;
  TFilterOptions Options = 0;

  virtual TExprNode* ParseExpr() = 0;
  // The type of the named field; raises the dataset's error for an unknown name.
  virtual TFieldType FieldDataType(const std::string& name) = 0;
  virtual TFieldType FunctionDataType(const std::string& name) = 0;
  virtual bool IsFunctionName(const std::string&) { return false; }
  // "过滤表达式错误终止" unless the text has ended.
  virtual void CheckEnd();
  // Builds the tree of text, throwing away the previous one.
  virtual void Parse(const std::string& text);
  // Evaluates the tree with the options; true when the root's first byte is non-zero.
  virtual bool Evaluate(TFilterOptions options);

  // What field nodes need of the dataset: the field of a name (raising the
  // dataset's error for an unknown one), the offset of a field's value in a
  // record buffer, the active buffer and the text of a blob field.
  virtual TExprField FieldOf(const std::string& name) = 0;
  virtual int32_t FieldOffset(int32_t fieldIndex) = 0;
  // The record buffer the dataset exposes as active; null when there is none.
  virtual const uint8_t* ActiveRecordBuffer() = 0;
  virtual void BlobFieldText(int32_t fieldIndex, std::string& text) = 0;
};

}  // namespace engine
