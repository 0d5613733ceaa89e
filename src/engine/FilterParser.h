// TFilterParser: turns a dataset's filter text into a typed expression tree,
// checking operand types while it builds it, and evaluates the tree against
// the record the dataset exposes. TFilterDataset is what the parser needs of
// its dataset. Used from the dataset's thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ExprParser.h"

namespace engine {

using TFilterField = TExprField;

class TFilterDataset {
 public:
  virtual ~TFilterDataset() = default;
  // The field of the name; raises the dataset's own error for an unknown name.
  virtual TFilterField FilterField(std::string_view name) = 0;
  // Offset of a (non-blob) field's value in a record buffer.
  virtual int32_t FilterFieldOffset(int32_t fieldIndex) = 0;
  // The record buffer currently active (the filter buffer while filtering); null when none.
  virtual const uint8_t* FilterRecordBuffer() = 0;
  // The text of a blob field of the active record.
  virtual void FilterBlobText(int32_t fieldIndex, std::string& text) = 0;
};

class TFilterParser : public TExprParserBase {
 public:
  // dataset is not owned and must outlive the parser.
  TFilterParser(TFilterDataset& dataset, const platform::Locale& locale)
      : TExprParserBase(locale), Dataset(dataset) {}

  TFilterDataset& Dataset;

  void ScanToken() override;
  TExprNode* ParseExpr() override;
  TFieldType FieldDataType(const std::string& name) override;
  TFieldType FunctionDataType(const std::string& name) override;
  bool IsFunctionName(const std::string& name) override;

  TExprField FieldOf(const std::string& name) override;
  int32_t FieldOffset(int32_t fieldIndex) override;
  const uint8_t* ActiveRecordBuffer() override;
  void BlobFieldText(int32_t fieldIndex, std::string& text) override;

 private:
  TExprNode* ParseOr();
  TExprNode* ParseAnd();
  TExprNode* ParseNot();
  TExprNode* ParseComparison();
  TExprNode* ParseSum();
  TExprNode* ParseProduct();
  TExprNode* ParsePrimary();
  TExprNode* ParseFunction();
  TExprNode* ParseNumber();
  void ParseInList(TExprNode* node);
  void ScanNumber();
  void ScanSymbol();
  bool IsKeyword(std::string_view word) const;
  // Type rules, checked as each node is built.
  void CheckComparison(TExprNode* node);
  void CheckArithmetic(TExprNode* node);
  void CheckInItem(TExprNode* left, TExprNode* item);
  void CheckFunction(TExprNode* node);
  void CheckDepth(TExprNode* node);

  int32_t nesting_ = 0;
};

}  // namespace engine
