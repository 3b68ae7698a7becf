// The platform's error messages and the graphics platform's default.
#include <gtest/gtest.h>

#include "toolkit/base/Exceptions.h"
#include "toolkit/base/Messages.h"
#include "toolkit/graphics/GraphicsPlatform.h"

namespace {

TEST(Errors, DeviceContextMessageNamesTheControl) {
  EXPECT_EQ(ErrorCreatingDeviceContext("PaintBox1", "TPaintBox"),
            "Error creating device context for PaintBox1.TPaintBox");
  const EOutOfResources E(ErrorCreatingDeviceContext("Form1", "TForm1"));
  // The message is read through a base reference, as a handler catching Exception would see it.
  const Exception& Base = E;
  EXPECT_EQ(Base.Message(), "Error creating device context for Form1.TForm1");
}

class TRefuseAll final : public TGraphicsPlatform {
 public:
  bool GrantImageContext() override { return false; }
};

TEST(GraphicsPlatform, NoneInstalledGrantsEveryImageAndAnInstalledOneDecides) {
  TRefuseAll Refuse;
  // Starting from no platform makes the first expectation independent of earlier tests. Each later
  // call returns the platform it replaces, which the test uses to check the hand-over.
  TGraphicsPlatform* Before = SetGraphicsPlatform(nullptr);
  EXPECT_TRUE(GraphicsPlatform().GrantImageContext());
  EXPECT_EQ(SetGraphicsPlatform(&Refuse), nullptr);
  EXPECT_FALSE(GraphicsPlatform().GrantImageContext());
  // Refuse is a local object, so it must be uninstalled before the test returns.
  EXPECT_EQ(SetGraphicsPlatform(Before), &Refuse);
  EXPECT_TRUE(GraphicsPlatform().GrantImageContext());
}

}  // namespace
