// The platform's error messages and the resource gate's default.
#include <gtest/gtest.h>

#include "toolkit/graphics/Exceptions.h"
#include "toolkit/graphics/ResourceGate.h"

namespace {

TEST(Errors, DeviceContextMessageNamesTheControl) {
  EXPECT_EQ(ErrorCreatingDeviceContext("PaintBox1", "TPaintBox"),
            "Error creating device context for PaintBox1.TPaintBox");
  const EOutOfResources E(ErrorCreatingDeviceContext("Form1", "TForm1"));
  const Exception& Base = E;
  EXPECT_EQ(Base.Message(), "Error creating device context for Form1.TForm1");
}

class TRefuseAll final : public TResourceGate {
 public:
  bool Grant(TPlatformResource) override { return false; }
};

TEST(ResourceGate, NoGateGrantsEverythingAndAnInstalledOneDecides) {
  TRefuseAll Refuse;
  TResourceGate* Before = SetResourceGate(nullptr);
  EXPECT_TRUE(GrantResource(TPlatformResource::WindowContext));
  EXPECT_TRUE(GrantResource(TPlatformResource::BitmapContext));
  EXPECT_TRUE(GrantResource(TPlatformResource::SystemTimer));
  EXPECT_EQ(SetResourceGate(&Refuse), nullptr);
  EXPECT_FALSE(GrantResource(TPlatformResource::SystemTimer));
  EXPECT_EQ(SetResourceGate(Before), &Refuse);
}

}  // namespace
