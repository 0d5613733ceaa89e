// Owned collections of table, field and index definitions.
#include "engine/TinyDefs.h"

#include "engine/DatabaseError.h"
#include "framework/Errors.h"

#include "engine/TinySession.h"
#include "platform/Collation.h"

namespace engine {

namespace {

// A definition refuses to take the values of an item of another class.
[[noreturn]] void RefuseAssign(const TNamedItem& source, const TNamedItem& target) {
  // DatabaseError has to leave by an exception: this function is declared noreturn, and both
  // Assign methods use their cast pointer right after the check without testing it again.
  DatabaseError(framework::AssignErrorText(source.ClassName(), target.ClassName()));
}

}  // namespace

int32_t TTinyDefCollection::IndexOf(const std::string& name) const {
  const auto& collation = Sessions().Collation();
  // Walks in collection order, so the lowest position wins when two names differ only in case. The
  // -1 for a missing name is what TTinyTable::FindIndexIdx passes on and SelectIndex turns into
  // the primary index.
  for (int32_t i = 0; i < Count(); ++i)
    if (collation.Compare(Item(i).Name(), name, true) == 0) return i;
  return -1;
}

void TTinyDefCollection::SetItemName(TNamedItem& item) {
  if (!item.Name().empty()) return;
  // "TTinyFieldDef" -> "TinyF", then the 1-based position.
  std::string className = item.ClassName();
  item.SetName(className.substr(1, 5) + std::to_string(item.Index() + 1));
}

TTinyTableDef& TTinyTableDefs::Add() {
  return static_cast<TTinyTableDef&>(AddItem(std::make_unique<TTinyTableDef>()));
}

void TTinyFieldDef::Assign(const TNamedItem& source) {
  const auto* other = dynamic_cast<const TTinyFieldDef*>(&source);
  if (!other) RefuseAssign(source, *this);
  // An item may stand outside a collection; when it is in one, the whole copy sits inside one
  // update bracket.
  if (Collection()) Collection()->BeginUpdate();
  SetName(other->Name());
  FieldType = other->FieldType;
  FieldSize = other->FieldSize;
  DataProcessMode = other->DataProcessMode;
  Changed();
  if (Collection()) Collection()->EndUpdate();
}

TTinyFieldDef& TTinyFieldDefs::Add() {
  return static_cast<TTinyFieldDef&>(AddItem(std::make_unique<TTinyFieldDef>()));
}

void TTinyIndexDef::Assign(const TNamedItem& source) {
  const auto* other = dynamic_cast<const TTinyIndexDef*>(&source);
  if (!other) RefuseAssign(source, *this);
  if (Collection()) Collection()->BeginUpdate();
  SetName(other->Name());
  Options = other->Options;
  // These are positions in the table's field definitions, not names, so they keep their meaning
  // only where the target table has the same field order.
  FieldIdxes = other->FieldIdxes;
  Changed();
  if (Collection()) Collection()->EndUpdate();
}

TTinyIndexDef& TTinyIndexDefs::Add() {
  return static_cast<TTinyIndexDef&>(AddItem(std::make_unique<TTinyIndexDef>()));
}

}  // namespace engine
