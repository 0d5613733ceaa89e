// TExprNode and TExprNodes: the typed expression tree of a filter text. Each
// node holds its value in the record-buffer format of its type and evaluates
// itself; a non-blob field node reads its value in place from the record
// buffer its parser's dataset exposes. Used from one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TinyDBFormat.h"
#include "framework/DataSet.h"

namespace engine {

class TExprParserBase;
class TExprNodes;

enum TExprNodeKind : uint8_t { enField, enConst, enFunc, enOperator };

// Operator codes.
enum TExprOperator : uint8_t {
  toNOTDEFINED = 0,
  toEQ = 3,
  toNE = 4,
  toGT = 5,
  toLT = 6,
  toGE = 7,
  toLE = 8,
  toNOT = 9,
  toAND = 10,
  toOR = 11,
  toADD = 12,
  toSUB = 13,
  toMUL = 14,
  toDIV = 15,
  toLIKE = 17,
  toIN = 18,
};

// Function numbers (FuncIndex).
enum TExprFunction : int32_t {
  fnNone = 0,
  fnUpper = 1,
  fnLower = 2,
  fnSubstring = 3,
  fnTrim = 4,
  fnTrimLeft = 5,
  fnTrimRight = 6,
  fnYear = 7,
  fnMonth = 8,
  fnDay = 9,
  fnHour = 10,
  fnMinute = 11,
  fnSecond = 12,
  fnGetDate = 13,
};

// Filter options: a set of foCaseInsensitive and foNoPartialCompare.
using framework::foCaseInsensitive;
using framework::foNoPartialCompare;
using framework::TFilterOptions;

// Type classes of filter values.
bool IsExprString(int32_t type);    // text, blob and memo types
bool IsExprInteger(int32_t type);   // ftSmallint, ftInteger, ftWord, ftAutoInc
bool IsExprNumeric(int32_t type);   // integers, ftLargeint, ftFloat, ftCurrency
bool IsExprDateTime(int32_t type);  // ftDate, ftTime, ftDateTime

class TExprNode {
 public:
  explicit TExprNode(TExprNodes& owner) : Owner(&owner) {}
  TExprNode(const TExprNode&) = delete;
  TExprNode& operator=(const TExprNode&) = delete;

  TExprNodes* Owner;
  TExprNode* Next = nullptr;  // the next node created after this one
  TExprNodeKind Kind = enConst;
  TExprOperator Op = toNOTDEFINED;
  std::string Name;  // field or function name
  // The value: the node's own memory, or for a non-blob field its place in
  // the record buffer (valid until the next evaluation).
  const uint8_t* Data = nullptr;
  int32_t DataSize = 0;
  TExprNode* Left = nullptr;
  TExprNode* Right = nullptr;  // null for a unary operator
  TFieldType DataType = ftUnknown;
  int32_t FuncIndex = fnNone;
  std::vector<TExprNode*> Args;  // function arguments or the IN list (nodes owned by Owner)
  bool IsBlob = false;
  int32_t FieldIndex = -1;
  std::string BlobText;
  // String constants: where the first "*" is (from 0), -1 without one; -1 for other nodes.
  int32_t PartialLength = -1;
  // Levels of nodes below and including this one.
  int32_t Depth = 1;

  // Computes this node's value from its operands with the options.
  void EvaluateNode(TFilterOptions options);
  // Resizes the node's own value memory to n zeroed bytes (0 frees it).
  void SetDataSize(int32_t n);
  // Converts a string constant to a date/time type of the same instant
  // (EConvertError when the text is no such value).
  void ConvertToDateType(TFieldType type);
  // True for a string constant that reads as a date, a time or both.
  bool IsDateTimeConstant() const;

  // Typed reads of the value.
  int64_t AsInt64() const;  // integer, date and time types
  double AsDouble() const;  // numeric and date/time types
  bool AsBoolean() const { return Data != nullptr && DataSize > 0 && Data[0] != 0; }
  std::string_view AsText() const;  // string types: up to the first zero byte

  void SetInt32(int32_t v);
  void SetInt64(int64_t v);
  void SetDouble(double v);
  void SetBoolean(bool v);
  void SetText(std::string_view text);

 private:
  friend class TExprNodes;
  void EvaluateField();
  void EvaluateFunction();
  void EvaluateOperator(TFilterOptions options);
  void EvaluateArithmetic();
  void EvaluateDateArithmetic();
  // Sign of Left (or `left`) against `right` under the comparison rules.
  static int Compare(const TExprNode& left, const TExprNode& right, TFilterOptions options,
                     TExprParserBase& parser);

  std::vector<uint8_t> storage_;
  int32_t fieldOffset_ = -1;  // resolved at the first evaluation after a parse
  std::string scratch_;
};

class TExprNodes {
 public:
  explicit TExprNodes(TExprParserBase& parser) : Parser(&parser) {}
  ~TExprNodes() { Clear(); }
  TExprNodes(const TExprNodes&) = delete;
  TExprNodes& operator=(const TExprNodes&) = delete;

  TExprParserBase* Parser;
  TExprNode* Head = nullptr;  // the newest node; older ones follow through Next
  TExprNode* Root = nullptr;

  // Destroys every node.
  void Clear();
  // A new node of the kind and type with its operands (either may be null)
  // and dataSize bytes of zeroed value memory.
  TExprNode* NewNode(TExprNodeKind kind, TFieldType dataType, TExprNode* right, TExprNode* left,
                     TExprOperator op, int32_t dataSize);
  // A function node of the name (number from the name, type from the parser).
  TExprNode* NewFunctionNode(const std::string& name);
  // A field node of the dataset's field of the name.
  TExprNode* NewFieldNode(const std::string& name);
};

// The value size of a type in a node (strings: the text and its zero byte
// are sized as set).
int32_t ExprValueSize(TFieldType type);
// The function number of a name compared without regard to case; fnNone when
// the name is no function.
int32_t FunctionIndexOf(std::string_view name);

}  // namespace engine
