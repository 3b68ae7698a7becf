// The size rule every widget set calls: which client sizes may be asked for,
// and the framebuffer a client area gets.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "toolkit/widgetset/FramebufferSize.h"

TEST(TFramebufferSizeTest, ClientSizesFromNoneToTheLargestSideAreAllowedAndNoOthers) {
  struct TCase {
    std::int32_t Width, Height;
    bool Allowed;
  };
  for (const TCase& C : {TCase{0, 0, true}, TCase{MaxClientSide, MaxClientSide, true}, TCase{597, 460, true},
                         TCase{-1, 10, false}, TCase{10, -1, false}, TCase{MaxClientSide + 1, 10, false},
                         TCase{10, MaxClientSide + 1, false}, TCase{INT32_MIN, INT32_MAX, false}}) {
    SCOPED_TRACE(testing::Message() << C.Width << " x " << C.Height);
    EXPECT_EQ(IsClientSizeAllowed(C.Width, C.Height), C.Allowed);
    if (C.Allowed)
      EXPECT_NO_THROW(CheckClientSize("test", C.Width, C.Height));
    else
      EXPECT_THROW(CheckClientSize("test", C.Width, C.Height), std::invalid_argument);
  }
}

TEST(TFramebufferSizeTest, TheClientAreaIsCutToTheScreenAndTheLargestSideThenGrownToTheSmallest) {
  struct TCase {
    TSize Client, Screen, Smallest, Framebuffer;
  };
  const TSize Screen{1280, 1024};
  for (const TCase& C : {
           TCase{{597, 460}, Screen, {1, 1}, {597, 460}},                 // fits: as asked
           TCase{{1280, 1024}, Screen, {1, 1}, {1280, 1024}},             // the screen exactly
           TCase{{2000, 90}, Screen, {1, 1}, {1280, 90}},                 // each side on its own
           TCase{{90, 5000}, Screen, {1, 1}, {90, 1024}},
           TCase{{65535, 65535}, Screen, {1, 1}, {1280, 1024}},           // a platform's raw words
           TCase{{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {1, 1}, {MaxClientSide, MaxClientSide}},
           TCase{{0, 0}, Screen, {1, 1}, {1, 1}},                         // grown to the smallest
           TCase{{0, 30}, Screen, {0, 0}, {0, 30}},                       // none is none where allowed
           TCase{{-5, INT32_MIN}, Screen, {0, 0}, {0, 0}},                // below none is none
           TCase{{100, 10}, Screen, {120, 38}, {120, 38}},                // the platform's smallest window
       }) {
    SCOPED_TRACE(testing::Message() << C.Client.Width << " x " << C.Client.Height << " on " << C.Screen.Width
                                    << " x " << C.Screen.Height);
    EXPECT_EQ(FramebufferSize(C.Client, C.Screen, C.Smallest), C.Framebuffer);
  }
}
