// Data sources and data links.
#include "framework/DataSource.h"

#include <algorithm>

namespace framework {

// Relays a dataset's events to the links attached to a source. An event enters at
// TDataSource::DataEvent, goes through NotifyLinks to each link's DataEvent and ends in one of the
// link's virtual methods. The source keeps the last state it announced in state_, and links read
// it back through State(), so it has to be stored before they are told. Attachment is recorded on
// both sides with plain pointers that own nothing, so each side must deregister before it goes
// away. TMasterDataLink turns the same events into master-change and master-disable callbacks.
TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  // Walks a copy because SetDataSource(nullptr) calls RemoveLink, which erases from links_ during
  // the loop.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    dataSet_->RemoveFreeNotification(*this);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->AddDataSource(this);
    dataSet_->FreeNotification(*this);
  }
  NotifyState();
}

void TDataSource::Notification(TComponent& component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && &component == static_cast<TComponent*>(dataSet_)) {
    dataSet_ = nullptr;  // being freed: its dataset part is gone already
    // With dataSet_ null this computes dsInactive, so links and handlers learn of the loss here.
    NotifyState();
  }
}

void TDataSource::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  NotifyState();
}

void TDataSource::Edit() {
  // Tests the announced state_, which is dsInactive for a disabled source, so such a source starts
  // no edit.
  if (autoEdit_ && state_ == dsBrowse && dataSet_) dataSet_->Edit();
}

void TDataSource::NotifyState() {
  const TDataSetState state = dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
  if (state == state_) return;
  const bool wasActive = state_ != dsInactive;
  // Stored before the links are told, since their UpdateState reads it through State().
  state_ = state;
  NotifyLinks(deUpdateState, nullptr);
  if (OnStateChange) OnStateChange(*this);
  // Raised on opening but not on closing or between open states: inactive to browse fires both
  // handlers, browse to edit fires just OnStateChange.
  if (wasActive != (state_ != dsInactive) && state_ != dsInactive && OnDataChange)
    OnDataChange(*this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, const void* info) {
  // Handled ahead of the inactive test, because a state event is what brings the source out of
  // dsInactive.
  if (event == deUpdateState) {
    NotifyState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    // For these events info is not a field (a scroll passes a distance), so the handler gets null.
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange)
        OnDataChange(*this, event == deFieldChange || event == deRecordChange
                                ? static_cast<TField*>(const_cast<void*>(info))
                                : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default:
      break;
  }
}

void TDataSource::NotifyLinks(TDataEvent event, const void* info) {
  // The copy keeps the iteration valid when a link attaches or detaches while handling the event.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataEvent(event, info);
}

void TDataSource::AddLink(TDataLink* link) {
  links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

// --- TDataLink

TDataLink::~TDataLink() {
  // Leaves the source without UpdateState: by now the derived part is gone, so its ActiveChanged
  // override could not run.
  if (dataSource_) dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == dataSource_) return;
  if (dataSource_) dataSource_->RemoveLink(this);
  dataSource_ = source;
  if (dataSource_) dataSource_->AddLink(this);
  // Takes over the new source's state at once, so a link attached to an open dataset is active
  // without waiting for an event.
  UpdateState();
}

void TDataLink::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  UpdateState();
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  // Reports the flag as UpdateState last left it; a read-only link therefore returns false.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While this is set, DataEvent drops field and record changes, so the link's own writes do not
  // make it reload. It is reset on the exception path too, or the link would stay deaf to later
  // changes.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::UpdateState() {
  const TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
  // Active goes first, so ActiveChanged runs before EditingChanged, both on opening and on
  // closing.
  SetActive(state != dsInactive);
  SetEditing((state == dsEdit || state == dsInsert || state == dsSetKey) && !readOnly_);
}

void TDataLink::SetActive(bool value) {
  if (active_ == value) return;
  // Set before the virtual call because overrides such as TMasterDataLink::ActiveChanged test
  // Active().
  active_ = value;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (editing_ == value) return;
  editing_ = value;
  EditingChanged();
}

void TDataLink::DataEvent(TDataEvent event, const void* info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
      break;
    case deDataSetChange:
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(info ? *static_cast<const int32_t*>(info) : 0);
      break;
    case deLayoutChange:
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(static_cast<TField*>(const_cast<void*>(info)));
      break;
    default:
      break;
  }
}

// --- TMasterDataLink

void TMasterDataLink::SetFieldNames(const std::string& names) {
  if (fieldNames_ == names) return;
  fieldNames_ = names;
  // Called directly to look the fields up again, though the active flag has not changed.
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  // Old field pointers are dropped first, so none survive the master's closing or a failed lookup.
  fields_.clear();
  if (Active()) {
    try {
      fields_ = DataSet()->GetFieldList(fieldNames_);
    } catch (...) {
      fields_.clear();
      throw;
    }
  }
  // An open master with an empty field list counts as disabled.
  if (Active() && !fields_.empty()) {
    if (OnMasterChange) OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_ && detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (!Active() || fields_.empty() || !OnMasterChange) return;
  // A null field means the whole record changed, which is how scrolls arrive through the default
  // DataSetChanged. A named field counts just when it is one of the linked ones.
  if (!field || std::find(fields_.begin(), fields_.end(), field) != fields_.end()) OnMasterChange();
}

}  // namespace framework
