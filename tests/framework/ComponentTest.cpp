// The component base: ownership, names, notifications and the loading state.
#include "framework/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Errors.h"

namespace framework {
namespace {

// Records what it hears and what is freed, into one shared log.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::string name, std::vector<std::string>& log)
      : TComponent(owner), log_(log) {
    SetName(std::move(name));
  }
  ~Probe() override { log_.push_back("free " + Name()); }

 protected:
  void Notification(TComponent& component, TOperation operation) override {
    TComponent::Notification(component, operation);
    log_.push_back(Name() + (operation == TOperation::opInsert ? " +" : " -") + component.Name());
  }

 private:
  std::vector<std::string>& log_;
};

TEST(ComponentTest, OwnerFreesItsComponentsLastFirstAndTheyLeaveWhenFreedEarly) {
  std::vector<std::string> log;
  {
    Probe owner(nullptr, "owner", log);
    new Probe(&owner, "a", log);
    auto* b = new Probe(&owner, "b", log);
    new Probe(&owner, "c", log);
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(b->Owner(), &owner);
    EXPECT_EQ(b->ComponentIndex(), 1);
    log.clear();
    delete b;
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.FindComponent("b"), nullptr);
    log.clear();
  }
  // The owner's own destructor body runs first, then the base frees c, then a.
  EXPECT_EQ(log, (std::vector<std::string>{"free owner", "free c", "free a"}));
}

TEST(ComponentTest, InsertAndRemoveReachTheOwnerAndItsComponents) {
  std::vector<std::string> log;
  Probe owner(nullptr, "owner", log);
  Probe sibling(&owner, "sibling", log);
  log.clear();
  // Named after construction, so the insertion is heard with the empty name.
  auto* late = new Probe(&owner, "late", log);
  EXPECT_EQ(log, (std::vector<std::string>{"sibling +", "owner +"}));
  log.clear();
  owner.RemoveComponent(*late);
  EXPECT_EQ(late->Owner(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"late -late", "sibling -late", "owner -late"}));
  log.clear();
  delete late;
  EXPECT_EQ(log, (std::vector<std::string>{"free late"}));
  owner.RemoveComponent(sibling);  // the stack object must not be freed by owner
}

TEST(ComponentTest, FreeNotificationTellsAPartnerOfAnotherOwner) {
  std::vector<std::string> log;
  Probe left(nullptr, "left", log);
  auto* right = new Probe(nullptr, "right", log);
  left.FreeNotification(*right);
  log.clear();
  delete right;
  EXPECT_EQ(log, (std::vector<std::string>{"free right", "left -right"}));
}

TEST(ComponentTest, NamesAreUniqueAmongTheOwnersComponentsIgnoringCase) {
  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Timer1");
  try {
    b->SetName("TIMER1");
    FAIL() << "duplicate name taken";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "A component named TIMER1 already exists");
  }
  b->SetName("Timer2");
  a->SetName("timer1");  // its own name in another case
  EXPECT_EQ(owner.FindComponent("TIMER2"), b);
  EXPECT_EQ(&owner.Components(0), a);
  EXPECT_THROW(owner.Components(2), EListError);
  TComponent unowned;
  unowned.SetName("Timer2");  // another owner's names do not count
}

TEST(ComponentTest, LoadingStateLastsFromLoadingToLoaded) {
  TComponent c;
  EXPECT_EQ(c.ComponentState() & csLoading, 0);
  c.Loading();
  EXPECT_NE(c.ComponentState() & csLoading, 0);
  c.Loaded();
  EXPECT_EQ(c.ComponentState() & csLoading, 0);
}

}  // namespace
}  // namespace framework
