// The movies of one window: one TFlashItemObject per URL, in list order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/Errors.h"

namespace window {

using framework::EListError;

// A check box of the preview grid, as the window logic sees it.
class ICheckBox {
 public:
  virtual ~ICheckBox() = default;
  virtual bool Checked() const = 0;
};

struct TFlashItemObject {
  std::string Url;
  ICheckBox* CheckBox = nullptr;  // owned by the grid, not by the item
};

// Owns its items; Items() checks the index.
class FlashItems {
 public:
  TFlashItemObject& Add(std::string url);
  std::size_t Count() const { return items_.size(); }
  // Raises EListError "List index out of bounds (N)" for an index outside 0..Count()-1.
  TFlashItemObject& Items(int index);
  const TFlashItemObject& Items(int index) const;
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TFlashItemObject>> items_;
};

}  // namespace window
