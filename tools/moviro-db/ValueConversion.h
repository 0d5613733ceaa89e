// Field values of moviro-db's record commands to and from JSON and text: the
// JSON reader that says which row and field a mistake is in, the exact
// conversion of a JSON value into a field's stored form (or its refusal), and
// the JSON form of a stored value that converts back to the same value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/RecordImage.h"
#include "engine/TinyDefs.h"

namespace moviro_db {

using Json = nlohmann::json;

// Parses text as JSON. Syntax errors, numbers that do not fit a double, text
// that is not UTF-8 and a key given twice in one object raise EUsage, naming
// the row and field when they lie in an array of rows (the document itself,
// or a member of the top-level object as dump --json writes it).
Json ParseRowsJson(const std::string& text);

// Stores value in field f of record exactly as given, or raises EUsage
// ("field "NAME": ..."). null leaves the field as it is. Text takes a string
// or {"hex": "..."} for bytes that are not UTF-8; blobs take base64; dates,
// times and dates with times take "YYYY-MM-DD", "HH:MM:SS[.mmm]" and
// "YYYY-MM-DD HH:MM:SS[.mmm]", or the stored number.
void SetFieldValue(engine::TRecordImage& record, const engine::TTinyFieldDef& def, int32_t f,
                   const Json& value);

// The stored value of field f as JSON that SetFieldValue takes back unchanged.
Json FieldJson(engine::TRecordImage& record, const engine::TTinyFieldDef& def, int32_t f);
// The stored value of field f as display text; blobs as base64.
std::string FieldText(engine::TRecordImage& record, int32_t f);

// FieldText appended to out.
void AppendFieldText(engine::TRecordImage& record, int32_t f, std::string& out);
// FieldJson(record, def, f).dump() appended to out, mostly without building
// the JSON value.
void AppendFieldJson(engine::TRecordImage& record, const engine::TTinyFieldDef& def, int32_t f,
                     std::string& out);

}  // namespace moviro_db
