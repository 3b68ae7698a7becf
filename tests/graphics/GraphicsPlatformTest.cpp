// The graphics platform: every image may draw until one is installed, which then decides.
#include <gtest/gtest.h>

#include "toolkit/graphics/GraphicsPlatform.h"

namespace {

class TRefuseAll final : public TGraphicsPlatform {
 public:
  bool GrantImageContext() override { return false; }
};

TEST(GraphicsPlatform, NoneInstalledGrantsEveryImageAndAnInstalledOneDecides) {
  TRefuseAll Refuse;
  TGraphicsPlatform* Before = SetGraphicsPlatform(nullptr);
  EXPECT_TRUE(GraphicsPlatform().GrantImageContext());
  EXPECT_EQ(SetGraphicsPlatform(&Refuse), nullptr);
  EXPECT_FALSE(GraphicsPlatform().GrantImageContext());
  EXPECT_EQ(SetGraphicsPlatform(Before), &Refuse);
  EXPECT_TRUE(GraphicsPlatform().GrantImageContext());
}

}  // namespace
