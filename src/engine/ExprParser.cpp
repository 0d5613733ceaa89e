// Tokenizer base and the parse/evaluate cycle of filter expressions.
#include "engine/ExprParser.h"

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"

namespace engine {

namespace {
// Drives the scan, parse and evaluate cycle that a concrete grammar plugs into through ScanToken
// and ParseExpr. Parse resets the scanner, reads one token ahead and leaves the finished tree in
// Nodes, where Evaluate finds it for later calls. The scanner state is shared, so a grammar
// function must start with its first token current.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) < '!';
}
}  // namespace

void TSyntaxParserBase::SkipBlanks() {
  const size_t n = Text.size();
  while (ScanPos < n && IsBlank(Text[ScanPos])) ++ScanPos;
  if (ScanPos + 1 < n && Text[ScanPos] == '/' && Text[ScanPos + 1] == '*') {
    ScanPos += 2;
    while (ScanPos < n && Text[ScanPos] != '*') ++ScanPos;
    if (ScanPos + 1 >= n || Text[ScanPos + 1] != '/')
      DatabaseErrorFmt(msg::kInvalidFilterChar,
                       ScanPos < n ? std::string_view(&Text[ScanPos], 1) : std::string_view());
    ScanPos += 2;
    while (ScanPos < n && IsBlank(Text[ScanPos])) ++ScanPos;
  }
}

void TSyntaxParserBase::NextToken() {
  PrevToken = Token;
  TokenText.clear();
  SkipBlanks();
  TokenStart = ScanPos;
  ScanToken();
}

std::string TSyntaxParserBase::TokenName() const {
  if (ScanPos <= TokenStart) return msg::kNothing;
  return "'" + Text.substr(TokenStart, ScanPos - TokenStart) + "'";
}

void TExprParserBase::CheckEnd() {
  if (Token != etEnd) DatabaseError(msg::kFilterEndedWrongly);
}

void TExprParserBase::Parse(const std::string& text) {
  Nodes.Clear();
  Text = text;
  ScanPos = 0;
  // NextToken copies this into PrevToken, so a token left from an earlier text cannot turn a
  // leading minus into a subtraction.
  Token = etEnd;
  PrevToken = etEnd;
  try {
    NextToken();
    Nodes.Root = ParseExpr();
    CheckEnd();
  } catch (...) {
    // A failed parse leaves no root, and Evaluate then answers false.
    Nodes.Clear();
    throw;
  }
}

bool TExprParserBase::Evaluate(TFilterOptions options) {
  Options = options;
  TExprNode* root = Nodes.Root;
  if (root == nullptr) return false;
  root->EvaluateNode(options);
  return root->AsBoolean();
}

}  // namespace engine
