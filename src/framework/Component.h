// TComponent: the base of the components. A component has an owner that frees
// it, a name unique among its owner's components, the components it owns, and
// hears about components inserted into or removed from its owner. Not
// synchronized; used on the components' thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

class TComponent;

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : uint8_t {
  csLoading = 1,     // between Loading() and Loaded(): properties are being read in
  csDestroying = 2,  // the destructor has started
};
using TComponentState = uint8_t;

using TNotifyEvent = std::function<void(TComponent& sender)>;

class TComponent {
 public:
  // With an owner, the component is inserted into it (its Notification and
  // those of its components hear opInsert) and freed by it unless destroyed first.
  explicit TComponent(TComponent* owner = nullptr);
  // Tells the components that asked (FreeNotification) and the owner's
  // components (opRemove), frees the owned components, last inserted first.
  // Notifications sent from here see only the TComponent part: compare
  // pointers, do not cast.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  virtual const char* ClassName() const { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Raises EComponentError (kDuplicateName) when another component of the
  // owner has that name (ASCII case ignored); the empty name is always allowed.
  virtual void SetName(std::string name);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises EListError for i outside 0..ComponentCount()-1.
  TComponent& Components(int i) const;
  // The owned component with that name (ASCII case ignored), or nullptr.
  TComponent* FindComponent(std::string_view name) const;
  // The position among the owner's components, -1 without an owner.
  int ComponentIndex() const;

  // Takes component over (from its previous owner, if any), then notifies opInsert.
  void InsertComponent(TComponent& component);
  // Notifies opRemove, then gives component up; it has no owner afterwards.
  void RemoveComponent(TComponent& component);

  // Asks for Notification(*this-being-freed, opRemove) when component is freed,
  // in both directions, for components that refer to each other across owners.
  void FreeNotification(TComponent& component);
  void RemoveFreeNotification(TComponent& component);

  TComponentState ComponentState() const { return state_; }
  // Brackets the reading of properties: csLoading is set from Loading() to
  // Loaded(); a component defers work that needs all its properties to Loaded().
  virtual void Loading();
  virtual void Loaded();

 protected:
  // Called on the owner (which passes it on to all its components) when a
  // component is inserted or removed, and on free-notification partners.
  virtual void Notification(TComponent& component, TOperation operation);

 private:
  void Insert(TComponent& component);
  void Remove(TComponent& component);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;  // owned
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_ = 0;
};

}  // namespace framework
