// The filter grammar: tokens, node building and the type rules checked while
// the tree is built.
#include "engine/FilterParser.h"

#include <charconv>
#include <limits>

#include "base/Text.h"
#include "engine/ConvertError.h"
#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/FieldBuffers.h"
#include "engine/FilterDates.h"

namespace engine {
namespace {

// Turns a filter text into a type-checked tree by recursive descent. Each grammar level calls the
// next tighter one, from OR through AND, NOT, comparison, sum and product down to a primary, and
// returns with the token after its own text current. Types are checked as soon as a node has its
// operands, which may also rewrite date-like string constants in place. Nodes belong to the Nodes
// list, so an error can be thrown at any point without freeing them here.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) < '!';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Matches literals only: a concatenation such as 'a' + 'b' is an operator node, and is therefore
// never turned into a date.
bool IsStringConstant(const TExprNode* n) {
  return n->Kind == enConst && n->DataType == ftString;
}

[[noreturn]] void TypeMismatch() {
  DatabaseError(msg::kTypeMismatch);
}

// Rank of a numeric type in arithmetic results.
int Rank(int32_t type) {
  switch (type) {
    case ftSmallint:
      return 1;
    case ftWord:
      return 2;
    case ftInteger:
    case ftAutoInc:
      return 3;
    case ftLargeint:
      return 4;
    case ftFloat:
      return 5;
    case ftCurrency:
      return 6;
    default:
      return 0;
  }
}

// Keeps the nesting of ParseExpr bounded.
class NestingGuard {
 public:
  explicit NestingGuard(int32_t& depth) : depth_(depth) {
    // A constructor that throws gets no destructor call, so the count must be taken back by hand
    // before the error is raised.
    if (++depth_ > kMaxExprNesting) {
      --depth_;
      DatabaseError(msg::kFilterTooDeep);
    }
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int32_t& depth_;
};

}  // namespace

// ---- tokens ----

void TFilterParser::ScanToken() {
  const size_t n = Text.size();
  if (ScanPos >= n) {
    Token = etEnd;
    return;
  }
  const char c = Text[ScanPos];
  auto single = [this](TExprToken t, size_t length = 1) {
    Token = t;
    ScanPos += length;
  };
  const char next = ScanPos + 1 < n ? Text[ScanPos + 1] : '\0';
  switch (c) {
    case '\'': {
      size_t p = ScanPos + 1;
      for (;;) {
        if (p >= n) DatabaseError(msg::kUnterminatedString);
        if (Text[p] == '\'') {
          // A doubled quote stands for one quote, so 'it''s' gives it's.
          if (p + 1 < n && Text[p + 1] == '\'') {
            if (TokenText.size() < kMaxLiteralLength) TokenText += '\'';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        // Characters past the limit are dropped but still scanned, because the closing quote has
        // to be found.
        if (TokenText.size() < kMaxLiteralLength) TokenText += Text[p];
        ++p;
      }
      ScanPos = p;
      Token = etCharLiteral;
      return;
    }
    case '(':
      return single(etLParen);
    case ')':
      return single(etRParen);
    case '*':
      return single(etMUL);
    case '+':
      return single(etADD);
    case ',':
      return single(etComma);
    case '/':
      return single(etDIV);
    case '=':
      return single(etEQ);
    case '<':
      if (next == '=') return single(etLE, 2);
      if (next == '>') return single(etNE, 2);
      return single(etLT);
    case '>':
      if (next == '=') return single(etGE, 2);
      return single(etGT);
    case '-':
      // After an operand the minus subtracts; elsewhere it starts a number. So "a-1" is three
      // tokens, while "a = -1" ends in the single literal -1. A minus before a field name becomes
      // a lone "-" literal, which ParseNumber refuses.
      if (PrevToken == etSymbol || PrevToken == etName || PrevToken == etNumLiteral ||
          PrevToken == etCharLiteral || PrevToken == etRParen)
        return single(etSUB);
      return ScanNumber();
    case '[': {
      size_t p = ScanPos + 1;
      const bool multiByte = Locale.MultiByte();
      while (p < n && Text[p] != ']') {
        // A trail byte can have the same value as ']', so it is skipped together with its lead
        // byte. This may carry p past n, which the check after the loop covers.
        const int trail = multiByte ? Locale.TrailBytes(static_cast<uint8_t>(Text[p])) : 0;
        p += 1 + static_cast<size_t>(trail);
      }
      if (p >= n) DatabaseError(msg::kUnterminatedFieldName);
      TokenText.assign(Text, ScanPos + 1, p - ScanPos - 1);
      ScanPos = p + 1;
      // A bracketed name has its own token kind, so [and] or [True] names a field and is not taken
      // for a keyword or a constant.
      Token = etName;
      return;
    }
    default:
      break;
  }
  const unsigned char u = static_cast<unsigned char>(c);
  if (IsDigit(c)) return ScanNumber();
  if (IsLetter(c) || c == '_' || (u >= 0x81 && u <= 0xFE)) return ScanSymbol();
  DatabaseErrorFmt(msg::kInvalidFilterChar, std::string_view(&Text[ScanPos], 1));
}

void TFilterParser::ScanNumber() {
  const size_t n = Text.size();
  const char separator = Locale.DecimalSeparator();
  // The first character, a digit or a minus, is taken unchecked. The scan is loose on purpose of
  // finding the token's end only: "1E5E3" is one token, and ParseNumber rejects it.
  size_t p = ScanPos + 1;
  while (p < n) {
    const char c = Text[p];
    if (IsDigit(c) || c == 'E' || c == 'e') {
      ++p;
    } else if ((c == '+' || c == '-') && (Text[p - 1] == 'E' || Text[p - 1] == 'e')) {
      // A sign belongs to the number only right after the exponent letter: "1E-2" is one token,
      // but "1-2" stops after the 1.
      ++p;
    } else if (c == separator) {
      // "1, 2" lists two numbers where the comma also separates decimals.
      if (separator == ',' && p + 1 < n && IsBlank(Text[p + 1])) break;
      ++p;
    } else {
      break;
    }
  }
  TokenText.assign(Text, ScanPos, p - ScanPos);
  ScanPos = p;
  Token = etNumLiteral;
}

void TFilterParser::ScanSymbol() {
  const size_t n = Text.size();
  const bool multiByte = Locale.MultiByte();
  const bool japanese = Locale.Japanese();
  const size_t start = ScanPos;
  size_t p = ScanPos;
  while (p < n) {
    const char c = Text[p];
    const unsigned char u = static_cast<unsigned char>(c);
    const int trail = multiByte ? Locale.TrailBytes(u) : 0;
    if (trail > 0) {
      // The clamp matters when the text ends in the middle of a multi-byte character.
      p = std::min(n, p + 1 + static_cast<size_t>(trail));
    } else if (p == start || IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '[' ||
               c == ']' || (japanese && u >= 0xA1 && u <= 0xDF)) {
      ++p;
    } else {
      break;
    }
  }
  TokenText.assign(Text, start, p - start);
  ScanPos = p;
  Token = etSymbol;
  // LIKE and IN become tokens of their own because ParseComparison switches on them as on the
  // other comparison operators. AND, OR and NOT stay symbols and are recognised by IsKeyword.
  if (base::EqualsIgnoringAsciiCase(TokenText, "LIKE"))
    Token = etLIKE;
  else if (base::EqualsIgnoringAsciiCase(TokenText, "IN"))
    Token = etIN;
}

bool TFilterParser::IsKeyword(std::string_view word) const {
  return Token == etSymbol && base::EqualsIgnoringAsciiCase(TokenText, word);
}

// ---- grammar ----

TExprNode* TFilterParser::ParseExpr() {
  // Parentheses, function arguments and IN items all come back through here, so guarding this one
  // function bounds the recursion of the whole grammar.
  NestingGuard guard(nesting_);
  return ParseOr();
}

TExprNode* TFilterParser::ParseOr() {
  TExprNode* left = ParseAnd();
  while (IsKeyword("OR")) {
    NextToken();
    TExprNode* right = ParseAnd();
    if (left->DataType != ftBoolean || right->DataType != ftBoolean) TypeMismatch();
    // The loop makes the operator left-associative: a OR b OR c becomes (a OR b) OR c. A long
    // chain adds a tree level per operator without nesting any calls, which is why the depth is
    // checked apart from the nesting.
    left = Nodes.NewNode(enOperator, ftBoolean, right, left, toOR, 1);
    CheckDepth(left);
  }
  return left;
}

TExprNode* TFilterParser::ParseAnd() {
  TExprNode* left = ParseNot();
  while (IsKeyword("AND")) {
    NextToken();
    TExprNode* right = ParseNot();
    if (left->DataType != ftBoolean || right->DataType != ftBoolean) TypeMismatch();
    left = Nodes.NewNode(enOperator, ftBoolean, right, left, toAND, 1);
    CheckDepth(left);
  }
  return left;
}

TExprNode* TFilterParser::ParseNot() {
  if (!IsKeyword("NOT")) return ParseComparison();
  NextToken();
  // NOT covers one whole comparison, so "NOT a = 1 AND b = 2" means (NOT (a = 1)) AND b = 2.
  TExprNode* operand = ParseComparison();
  if (operand->DataType != ftBoolean) TypeMismatch();
  TExprNode* node = Nodes.NewNode(enOperator, ftBoolean, nullptr, operand, toNOT, 1);
  CheckDepth(node);
  return node;
}

TExprNode* TFilterParser::ParseComparison() {
  // At most one comparison is read per call. In "a = b = c" the second "=" is left as the current
  // token, and the caller's check for the end or a closing parenthesis refuses it.
  TExprNode* left = ParseSum();
  TExprOperator op;
  switch (Token) {
    case etEQ:
      op = toEQ;
      break;
    case etNE:
      op = toNE;
      break;
    case etGE:
      op = toGE;
      break;
    case etLE:
      op = toLE;
      break;
    case etGT:
      op = toGT;
      break;
    case etLT:
      op = toLT;
      break;
    case etLIKE:
      op = toLIKE;
      break;
    case etIN: {
      NextToken();
      if (Token != etLParen) DatabaseErrorFmt(msg::kExpectedLParen, TokenName());
      NextToken();
      if (Token == etRParen) DatabaseError(msg::kEmptyInList);
      // The tested value goes to Left and the items to Args, so Right stays null. The depth is
      // checked in ParseInList, after each item.
      TExprNode* node = Nodes.NewNode(enOperator, ftBoolean, nullptr, left, toIN, 1);
      ParseInList(node);
      return node;
    }
    default:
      return left;
  }
  NextToken();
  TExprNode* right = ParseSum();
  TExprNode* node = Nodes.NewNode(enOperator, ftBoolean, right, left, op, 1);
  CheckDepth(node);
  if (op == toLIKE) {
    // LIKE bypasses CheckComparison, which would accept numbers and turn a date-like constant into
    // a date; here both sides must stay text.
    if (!IsExprString(left->DataType) || !IsExprString(right->DataType)) TypeMismatch();
  } else {
    CheckComparison(node);
  }
  return node;
}

void TFilterParser::ParseInList(TExprNode* node) {
  for (;;) {
    TExprNode* item = ParseExpr();
    CheckInItem(node->Left, item);
    node->Args.push_back(item);
    // The node existed before its items, so its depth has to be raised by hand: an item of depth 3
    // makes it at least 4.
    node->Depth = std::max(node->Depth, item->Depth + 1);
    CheckDepth(node);
    if (Token == etRParen) break;
    if (Token != etComma) DatabaseErrorFmt(msg::kExpectedRParenOrComma, TokenName());
    NextToken();
    if (Token == etEnd) DatabaseErrorFmt(msg::kExpectedRParen, TokenName());
  }
  NextToken();
}

TExprNode* TFilterParser::ParseSum() {
  TExprNode* left = ParseProduct();
  while (Token == etADD || Token == etSUB) {
    const TExprOperator op = Token == etADD ? toADD : toSUB;
    NextToken();
    TExprNode* right = ParseProduct();
    // The result type is not known yet, so the node starts without a type or value memory, and
    // CheckArithmetic supplies both. Looping to the left keeps 10 - 4 - 3 equal to (10 - 4) - 3.
    left = Nodes.NewNode(enOperator, ftUnknown, right, left, op, 0);
    CheckDepth(left);
    CheckArithmetic(left);
  }
  return left;
}

TExprNode* TFilterParser::ParseProduct() {
  TExprNode* left = ParsePrimary();
  while (Token == etMUL || Token == etDIV) {
    const TExprOperator op = Token == etMUL ? toMUL : toDIV;
    NextToken();
    TExprNode* right = ParsePrimary();
    left = Nodes.NewNode(enOperator, ftUnknown, right, left, op, 0);
    CheckDepth(left);
    CheckArithmetic(left);
  }
  return left;
}

TExprNode* TFilterParser::ParsePrimary() {
  TExprNode* node = nullptr;
  switch (Token) {
    case etSymbol: {
      size_t p = ScanPos;
      while (p < Text.size() && IsBlank(Text[p])) ++p;
      // This looks past blanks without moving ScanPos, so a field may share a function's name as
      // long as no parenthesis follows. ParseFunction has already moved past its closing
      // parenthesis, hence the direct return; the NextToken at the end would swallow a token.
      if (p < Text.size() && Text[p] == '(' && IsFunctionName(TokenText)) return ParseFunction();
      if (base::EqualsIgnoringAsciiCase(TokenText, "True") ||
          base::EqualsIgnoringAsciiCase(TokenText, "False")) {
        node = Nodes.NewNode(enConst, ftBoolean, nullptr, nullptr, toNOTDEFINED, 1);
        node->SetBoolean(base::EqualsIgnoringAsciiCase(TokenText, "True"));
      } else {
        node = Nodes.NewFieldNode(TokenText);
      }
      break;
    }
    case etName:
      node = Nodes.NewFieldNode(TokenText);
      break;
    case etNumLiteral:
      node = ParseNumber();
      break;
    case etCharLiteral:
      node = Nodes.NewNode(enConst, ftString, nullptr, nullptr, toNOTDEFINED, 0);
      node->SetText(TokenText);
      {
        // The position of the first star is kept with the constant: 'ab*' gives 2 and 'ab' gives
        // -1.
        const size_t star = TokenText.find('*');
        node->PartialLength = star == std::string::npos ? -1 : static_cast<int32_t>(star);
      }
      break;
    case etLParen:
      NextToken();
      // ParseExpr stops on the token after the inner expression, which must be the closing
      // parenthesis; the shared NextToken below consumes it.
      node = ParseExpr();
      if (Token != etRParen) DatabaseErrorFmt(msg::kExpectedRParen, TokenName());
      break;
    default:
      DatabaseErrorFmt(msg::kExpectedExpression, TokenName());
  }
  NextToken();
  return node;
}

TExprNode* TFilterParser::ParseNumber() {
  const std::string& text = TokenText;
  int32_t i = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto ri = std::from_chars(first, last, i);
  // Only a literal that is wholly an integer and fits 32 bits ends here. 2147483648 is out of
  // range and 1E3 leaves characters over, so both go on to become floats.
  if (ri.ec == std::errc() && ri.ptr == last) {
    TExprNode* node = Nodes.NewNode(enConst, ftInteger, nullptr, nullptr, toNOTDEFINED, 4);
    node->SetInt32(i);
    return node;
  }
  // A float in the locale's form: [-]digits[separator digits][E[+|-]digits].
  const char separator = Locale.DecimalSeparator();
  // from_chars knows only the point as separator, so the text is rebuilt with one in place of the
  // locale's.
  std::string plain;
  size_t p = 0, mantissaDigits = 0;
  bool valid = true;
  if (p < text.size() && text[p] == '-') plain += text[p++];
  while (p < text.size() && IsDigit(text[p])) plain += text[p++], ++mantissaDigits;
  if (p < text.size() && text[p] == separator) {
    plain += '.';
    ++p;
    while (p < text.size() && IsDigit(text[p])) plain += text[p++], ++mantissaDigits;
  }
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e')) {
    plain += text[p++];
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) plain += text[p++];
    size_t exponentDigits = 0;
    while (p < text.size() && IsDigit(text[p])) plain += text[p++], ++exponentDigits;
    valid = exponentDigits > 0;
  }
  // At least one mantissa digit is required and nothing may be left over, which refuses a lone "-"
  // and "1E5E3".
  valid = valid && mantissaDigits > 0 && p == text.size();
  double d = 0;
  if (valid) {
    auto rd = std::from_chars(plain.data(), plain.data() + plain.size(), d);
    // A magnitude that does not fit a double, as in 1E999, counts as invalid too.
    valid = rd.ec == std::errc() && rd.ptr == plain.data() + plain.size();
  }
  if (!valid) throw EConvertError("'" + text + "' is not a valid floating point value");
  TExprNode* node = Nodes.NewNode(enConst, ftFloat, nullptr, nullptr, toNOTDEFINED, 8);
  node->SetDouble(d);
  return node;
}

TExprNode* TFilterParser::ParseFunction() {
  // The node must be made first, because NextToken clears the function name out of TokenText.
  TExprNode* node = Nodes.NewFunctionNode(TokenText);
  NextToken();  // "("
  NextToken();
  if (Token == etRParen) {
    NextToken();
  } else {
    for (;;) {
      TExprNode* arg = ParseExpr();
      node->Args.push_back(arg);
      node->Depth = std::max(node->Depth, arg->Depth + 1);
      CheckDepth(node);
      if (Token == etComma) {
        NextToken();
        if (Token == etEnd) break;  // a text ending after a comma closes the list
        continue;
      }
      if (Token != etRParen) DatabaseErrorFmt(msg::kExpectedRParenOrComma, TokenName());
      NextToken();
      break;
    }
  }
  // The rules need the complete argument list, so they run last, for an empty list as well.
  CheckFunction(node);
  return node;
}

// ---- type rules ----

void TFilterParser::CheckDepth(TExprNode* node) {
  if (node->Depth > kMaxExprDepth) DatabaseError(msg::kFilterTooDeep);
}

void TFilterParser::CheckComparison(TExprNode* node) {
  TExprNode* l = node->Left;
  TExprNode* r = node->Right;
  const int32_t lt = l->DataType;
  // The left type picks the rule. Numbers compare with numbers of whatever width, but a string is
  // never converted to a number.
  if (IsExprNumeric(lt)) {
    if (!IsExprNumeric(r->DataType)) TypeMismatch();
  } else if (IsExprDateTime(lt)) {
    // The constant is converted in the tree during the parse, so in d > '12/31/1999' the right
    // node already holds d's type when the filter is evaluated.
    if (IsStringConstant(r) && r->IsDateTimeConstant())
      r->ConvertToDateType(l->DataType);
    else if (!IsExprDateTime(r->DataType))
      TypeMismatch();
  } else if (IsExprString(lt)) {
    if (!IsExprDateTime(r->DataType)) {
      if (!IsExprString(r->DataType)) TypeMismatch();
    } else if (IsStringConstant(l) && l->IsDateTimeConstant()) {
      // The mirrored case, as in '12/31/1999' < d; a string that is not a date-like constant
      // cannot meet a date.
      l->ConvertToDateType(r->DataType);
    } else {
      TypeMismatch();
    }
  } else if (lt == ftBoolean) {
    // Booleans have no order, so only equality and inequality are allowed.
    if (r->DataType != ftBoolean || (node->Op != toEQ && node->Op != toNE)) TypeMismatch();
  } else {
    TypeMismatch();
  }
}

void TFilterParser::CheckInItem(TExprNode* left, TExprNode* item) {
  const int32_t lt = left->DataType;
  const int32_t it = item->DataType;
  if (IsExprNumeric(lt)) {
    if (!IsExprNumeric(it)) TypeMismatch();
  } else if (IsExprString(lt)) {
    // Unlike in a comparison, a string on the left is not converted to suit a date item; only
    // items adapt to the left side.
    if (!IsExprString(it)) TypeMismatch();
  } else if (lt == ftBoolean) {
    if (it != ftBoolean) TypeMismatch();
  } else if (IsExprDateTime(lt)) {
    if (IsStringConstant(item) && item->IsDateTimeConstant())
      item->ConvertToDateType(left->DataType);
    else if (!IsExprDateTime(it))
      TypeMismatch();
  } else {
    TypeMismatch();
  }
}

void TFilterParser::CheckArithmetic(TExprNode* node) {
  TExprNode* l = node->Left;
  TExprNode* r = node->Right;
  const TExprOperator op = node->Op;
  TFieldType type = ftUnknown;
  if (IsExprNumeric(l->DataType) && IsExprNumeric(r->DataType)) {
    // The higher rank wins and a tie keeps the left type. Small types are then widened: a smallint
    // plus a word ranks as word and becomes an integer. Division overrides this and is a float
    // even between integers.
    type = Rank(r->DataType) > Rank(l->DataType) ? r->DataType : l->DataType;
    if (type == ftSmallint || type == ftWord) type = ftInteger;
    if (op == toDIV) type = ftFloat;
  } else if (op == toADD && IsExprString(l->DataType) && IsExprString(r->DataType)) {
    type = ftString;
  } else if (op == toSUB && IsStringConstant(l) && IsExprDateTime(r->DataType) &&
             l->IsDateTimeConstant()) {
    // This branch must come before the one for a date on the left, because l is still a string
    // here. It becomes a full date and time whatever the right type is, and the difference is a
    // float.
    l->ConvertToDateType(ftDateTime);
    type = ftFloat;
  } else if (op == toSUB && IsExprDateTime(l->DataType)) {
    // The conversion comes before rt is read, so the choices below see the constant as a date or
    // time.
    if (IsStringConstant(r) && r->IsDateTimeConstant()) r->ConvertToDateType(l->DataType);
    const int32_t lt = l->DataType;
    const int32_t rt = r->DataType;
    if (lt == ftDate && (rt == ftDate || IsExprNumeric(rt)))
      type = ftInteger;
    else if (lt == ftTime && (rt == ftTime || IsExprNumeric(rt)))
      type = ftInteger;
    else if (IsExprDateTime(rt) || IsExprNumeric(rt))
      type = ftFloat;
    else
      TypeMismatch();
  } else if (op == toADD && IsExprDateTime(l->DataType) && IsExprNumeric(r->DataType)) {
    // The number must stand on the right: date + 1 keeps the date's type, while 1 + date is a
    // mismatch.
    type = l->DataType;
  } else {
    TypeMismatch();
  }
  node->DataType = type;
  node->SetDataSize(ExprValueSize(type));
}

void TFilterParser::CheckFunction(TExprNode* node) {
  const auto& args = node->Args;
  auto oneOf = [&](std::initializer_list<int32_t> types) {
    if (args.size() != 1) return false;
    for (int32_t t : types)
      if (args[0]->DataType == t) return true;
    return false;
  };
  auto integerConstant = [](const TExprNode* n) {
    // Only literals pass, so -1 is accepted, being scanned as one number, while 1 + 1 is an
    // operator node and is refused.
    return n->Kind == enConst && IsExprInteger(n->DataType);
  };
  TFieldType type = ftUnknown;
  switch (node->FuncIndex) {
    case fnUpper:
    case fnLower:
    case fnTrim:
    case fnTrimLeft:
    case fnTrimRight:
      if (args.size() != 1 || !IsExprString(args[0]->DataType)) TypeMismatch();
      type = ftString;
      break;
    case fnSubstring:
      if (args.size() != 3 || !IsExprString(args[0]->DataType) || !integerConstant(args[1]) ||
          !integerConstant(args[2]))
        TypeMismatch();
      type = ftString;
      break;
    case fnYear:
    case fnMonth:
    case fnDay:
      if (!oneOf({ftDate, ftDateTime})) TypeMismatch();
      type = ftInteger;
      break;
    case fnHour:
    case fnMinute:
    case fnSecond:
      if (!oneOf({ftTime, ftDateTime})) TypeMismatch();
      type = ftInteger;
      break;
    case fnGetDate: {
      if (!args.empty()) TypeMismatch();
      framework::TTimeStamp now;
      if (!TimeStampOf(Locale.Now(), now)) now = {};
      // The call turns into a constant, so the clock is read once per parse and each evaluation of
      // the tree uses the same instant; a new Parse is needed to refresh it.
      node->Kind = enConst;
      node->DataType = ftDateTime;
      // A date and time value is a count of milliseconds: day 2 at one second past midnight gives
      // 172,801,000.
      node->SetDouble(static_cast<double>(now.Date) * framework::kMSecsPerDay + now.Time);
      // Returning here skips the SetDataSize below, which would zero the value just stored.
      return;
    }
    default:
      TypeMismatch();
  }
  node->DataType = type;
  node->SetDataSize(ExprValueSize(type));
}

// ---- the dataset ----

TFieldType TFilterParser::FieldDataType(const std::string& name) {
  return Dataset.FilterField(name).FieldType;
}

TFieldType TFilterParser::FunctionDataType(const std::string& name) {
  switch (FunctionIndexOf(name)) {
    case fnYear:
    case fnMonth:
    case fnDay:
    case fnHour:
    case fnMinute:
    case fnSecond:
      return ftInteger;
    case fnGetDate:
      return ftDateTime;
    default:
      // String functions end up here too; CheckFunction gives them ftString once their arguments
      // are known.
      return ftUnknown;
  }
}

bool TFilterParser::IsFunctionName(const std::string& name) {
  return FunctionIndexOf(name) != fnNone;
}

TExprField TFilterParser::FieldOf(const std::string& name) {
  return Dataset.FilterField(name);
}

int32_t TFilterParser::FieldOffset(int32_t fieldIndex) {
  return Dataset.FilterFieldOffset(fieldIndex);
}

const uint8_t* TFilterParser::ActiveRecordBuffer() {
  return Dataset.FilterRecordBuffer();
}

void TFilterParser::BlobFieldText(int32_t fieldIndex, std::string& text) {
  Dataset.FilterBlobText(fieldIndex, text);
}

}  // namespace engine
