// Ownership and class names of components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/controls/Button.h"
#include "toolkit/controls/Component.h"
#include "toolkit/controls/Timer.h"

namespace {

// Names in the order of destruction, shared by the whole process, so a test that reads it clears
// it first.
std::vector<std::string> Destroyed;

class TTracked : public TComponent {
 public:
  TTracked(TComponent* Owner, const std::string& N) : TComponent(Owner) { SetName(N); }
  // A derived destructor's body runs before its base's, so an owner records its name before
  // TComponent destroys what it owns.
  ~TTracked() override { Destroyed.push_back(Name()); }
};

TEST(Component, AnOwnerDestroysWhatItOwnsNewestFirst) {
  Destroyed.clear();
  {
    TTracked Owner(nullptr, "Owner");
    new TTracked(&Owner, "A");
    auto* B = new TTracked(&Owner, "B");
    // Owned by B and not by Owner, so Owner counts 3 components, and B1 goes right after B.
    new TTracked(B, "B1");
    new TTracked(&Owner, "C");
    EXPECT_EQ(Owner.ComponentCount(), 3u);
  }
  EXPECT_EQ(Destroyed, (std::vector<std::string>{"Owner", "C", "B", "B1", "A"}));
}

TEST(Component, AComponentDestroyedEarlyLeavesItsOwner) {
  TComponent Owner;
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  // A must take itself off Owner's list, or Owner would destroy it a second time at the end of the
  // test.
  delete A;
  ASSERT_EQ(Owner.ComponentCount(), 1u);
  EXPECT_EQ(Owner.Components(0), B);
}

TEST(Component, ClassNamesAreUnqualified) {
  TButton B;
  TTimer T;
  TTracked X(nullptr, "X");
  const TObject& AsObject = B;
  EXPECT_EQ(AsObject.ClassName(), "TButton");
  EXPECT_EQ(T.ClassName(), "TTimer");
  EXPECT_EQ(X.ClassName(), "TTracked");  // declared in an anonymous namespace
}

}  // namespace
