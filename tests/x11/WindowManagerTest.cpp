// Under a real window manager (openbox): the frame lands where asked, the
// client area has the asked size, and dialogs centre over their owner. (Its
// close command, Alt+F4, is FormProgramTest's: it ends a real program.)
#include "X11Fixture.h"  // first: gtest before Xlib

#include <chrono>
#include <thread>

namespace {

class TWindowManagerTest : public TX11Test {
 protected:
  bool WithWindowManager() const override { return true; }

  TRect RootRect(Window W) {
    Window Root = 0, Child = 0;
    int X = 0, Y = 0, RX = 0, RY = 0;
    unsigned Width = 0, Height = 0, Border = 0, Depth = 0;
    XGetGeometry(Probe, W, &Root, &X, &Y, &Width, &Height, &Border, &Depth);
    XTranslateCoordinates(Probe, W, Root, 0, 0, &RX, &RY, &Child);
    // The outer corner includes the window's own border.
    return {RX - int(Border), RY - int(Border), RX + int(Width + Border), RY + int(Height + Border)};
  }
  // Waits until W has been reparented into a frame and its frame holds still.
  TRect SettledFrame(Window W) {
    TRect Last{};
    int Same = 0;
    PumpUntil([&] {
      const Window F = FrameOf(W);
      const TRect R = F && F != W ? RootRect(F) : TRect{};
      Same = R == Last && !R.IsEmpty() ? Same + 1 : 0;
      Last = R;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return Same >= 5;
    });
    return Last;
  }
};

TEST_F(TWindowManagerTest, FrameTopLeftLandsAtLeftTopAndClientAreaHasTheAskedSize) {
  TX11Window& W = OpenShown(Params(309, 186, 625, 458, "Form1"));
  const TRect Frame = SettledFrame(W.Handle());
  ASSERT_FALSE(Frame.IsEmpty()) << "openbox did not frame the window";
  EXPECT_EQ(std::make_pair(Frame.Left, Frame.Top), std::make_pair(309, 186));
  const TRect Client = RootRect(W.Handle());
  EXPECT_EQ(std::make_pair(Client.Width(), Client.Height()), std::make_pair(std::int64_t(625), std::int64_t(458)));
  EXPECT_GT(Frame.Width(), Client.Width());  // decorated
  EXPECT_EQ(std::make_pair(W.Framebuffer().Width, W.Framebuffer().Height), std::make_pair(625, 458));
}

TEST_F(TWindowManagerTest, DialogFrameIsCentredOverItsOwnersFrame) {
  TX11Window& Owner = OpenShown(Params(100, 120, 500, 400));
  const TRect OwnerFrame = SettledFrame(Owner.Handle());
  TWindowParams P = Params(0, 0, 200, 80, "Error");
  P.Owner = &Owner;
  P.CenterOnOwner = true;
  P.Sizeable = false;
  TRecordingSink DialogSink;
  TX11Window& Dialog = OpenShown(P, DialogSink);
  const TRect DialogFrame = SettledFrame(Dialog.Handle());
  ASSERT_FALSE(DialogFrame.IsEmpty());
  const auto Centre = [](const TRect& R) {
    return std::make_pair((std::int64_t(R.Left) + R.Right) / 2, (std::int64_t(R.Top) + R.Bottom) / 2);
  };
  const auto [OX, OY] = Centre(OwnerFrame);
  const auto [DX, DY] = Centre(DialogFrame);
  EXPECT_LE(std::abs(OX - DX), 2) << OX << " vs " << DX;
  EXPECT_LE(std::abs(OY - DY), 2) << OY << " vs " << DY;
}

}  // namespace
