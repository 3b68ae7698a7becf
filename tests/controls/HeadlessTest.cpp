// The headless widget set on its own: clock, queue, framebuffers, fault gate.
#include <gtest/gtest.h>

#include "toolkit/base/Exceptions.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/testing/HeadlessDriver.h"
#include "toolkit/widgetset/headless/HeadlessWidgetSet.h"

namespace {

using namespace std::chrono_literals;

// Exercises the headless widget set mostly without a form or an application. Windows come from
// NewWindow with a sink, the Post calls queue input, and WaitEvents either delivers what is queued
// to the sinks or, with an empty queue, moves a simulated clock. TRecorder keeps just the kinds of
// the events, in the order of delivery, which is what most tests compare. The last tests cover the
// gate that refuses window contexts, image contexts and timers on demand, and who asks it.
struct TRecorder : TWindowEventSink {
  std::vector<TWindowEvent::TKind> Kinds;
  void WindowEvent(const TWindowEvent& E) override { Kinds.push_back(E.Kind); }
};

// Only the size matters to these tests; the other parameters keep their defaults.
TWindowParams Params(std::int32_t W, std::int32_t H) {
  TWindowParams P;
  P.ClientWidth = W;
  P.ClientHeight = H;
  return P;
}

TEST(HeadlessWidgetSet, WaitingWithNothingQueuedMovesTheClockToTheDeadline) {
  THeadlessWidgetSet Set;
  EXPECT_EQ(Set.Now(), 0ns);
  Set.WaitEvents(TMonoTime(30ms));
  EXPECT_EQ(Set.Now(), 30ms);
  Set.WaitEvents(TMonoTime(10ms));  // a past deadline: the clock never goes back
  EXPECT_EQ(Set.Now(), 30ms);
  int Idle = 0;
  Set.OnIdle = [&] { ++Idle; };
  // With no deadline there is no time to move to, so the wait calls OnIdle once and returns with
  // the clock unchanged.
  Set.WaitEvents(std::nullopt);
  EXPECT_EQ(Idle, 1);
  EXPECT_EQ(Set.Now(), 30ms);
}

TEST(HeadlessWidgetSet, QueuedEventsAreDeliveredInOrderAndTheClockStays) {
  THeadlessWidgetSet Set;
  TRecorder Sink;
  auto W = Set.NewWindow(Params(10, 10), Sink);
  Set.PostMouseDown(*W, 1, 1);
  Set.PostKeyDown(*W, TKey::Space);
  // One call delivers both events. Having delivered something, it does not go on to the deadline,
  // so the clock still reads 0.
  Set.WaitEvents(TMonoTime(1s));
  EXPECT_EQ(Sink.Kinds, (std::vector{TWindowEvent::TKind::MouseDown, TWindowEvent::TKind::KeyDown}));
  EXPECT_EQ(Set.Now(), 0ns);
}

// One keyboard for every window, as an X server with detectable auto-repeat
// and the X11 widget set make of it.
TEST(HeadlessWidgetSet, AHeldKeyPressesOnceAndItsReleaseGoesOnlyWhereThePressWent) {
  using TKind = TWindowEvent::TKind;
  THeadlessWidgetSet Set;
  TRecorder A, B;
  auto WA = Set.NewWindow(Params(10, 10), A);
  auto WB = Set.NewWindow(Params(10, 10), B);
  // Space goes down in A and is held. The next two presses are repeats and reach nobody, not even
  // B.
  Set.PostKeyDown(*WA, TKey::Space);
  Set.PostKeyDown(*WA, TKey::Space);  // repeats, also once another window has the focus
  Set.PostKeyDown(*WB, TKey::Space);
  // Reaches neither window, as the press went to A, but it frees the key: the next press of Space
  // counts as new and goes to B with its release.
  Set.PostKeyUp(*WB, TKey::Space);  // released where it was never pressed
  Set.PostKeyDown(*WB, TKey::Space);
  Set.PostKeyUp(*WB, TKey::Space);
  Set.PostKeyUp(*WA, TKey::Return);  // never pressed
  Set.PostKeyDown(*WA, TKey::Return);
  // The focus goes while Return is held, so the release after it is not delivered, and the press
  // after that counts as a new one.
  Set.PostFocusLost(*WA);
  Set.PostKeyUp(*WA, TKey::Return);
  Set.PostKeyDown(*WA, TKey::Return);
  Set.WaitEvents(std::nullopt);
  EXPECT_EQ(A.Kinds, (std::vector{TKind::KeyDown, TKind::KeyDown, TKind::FocusLost, TKind::KeyDown}));
  EXPECT_EQ(B.Kinds, (std::vector{TKind::KeyDown, TKind::KeyUp}));
}

TEST(HeadlessWidgetSet, EventsForADestroyedWindowAreDropped) {
  THeadlessWidgetSet Set;
  TRecorder Sink;
  auto W = Set.NewWindow(Params(10, 10), Sink);
  Set.PostCloseRequest(*W);
  // Takes the queued close request along with the window; left in the queue, it would name a
  // window that is gone.
  W.reset();
  EXPECT_FALSE(Set.HasPendingEvents());
  EXPECT_TRUE(Set.Windows().empty());
}

TEST(HeadlessWidgetSet, ResizeKeepsThePixelsThatFitAndPresentShowsTheFramebuffer) {
  THeadlessWidgetSet Set;
  TRecorder Sink;
  auto W = Set.NewWindow(Params(4, 4), Sink);
  THeadlessWindow& H = Set.Window(*W);
  EXPECT_EQ(H.Pixel(0, 0), clUnpainted);
  // Written straight into the framebuffer; the screen, which Pixel reads, changes only with
  // Present.
  W->Framebuffer().Row(1)[1] = ColorToPixel(clBlue);
  // Larger than the window on purpose: the area is cut to 4 x 4 before it is recorded.
  W->Present({0, 0, 100, 100});
  EXPECT_EQ(H.LastPresented(), Rect(0, 0, 4, 4));
  EXPECT_EQ(H.Pixel(1, 1), clBlue);
  // Wider but lower: pixel (1, 1) fits and stays, column 5 is new and unpainted, and row 2 no
  // longer exists, so reading it throws.
  Set.PostResize(*W, 6, 2);
  Set.WaitEvents(std::nullopt);
  EXPECT_EQ(W->Framebuffer().Width, 6);
  EXPECT_EQ(H.FramebufferPixel(1, 1), clBlue);
  EXPECT_EQ(H.FramebufferPixel(5, 1), clUnpainted);
  EXPECT_EQ(H.Pixel(1, 1), clBlue);
  EXPECT_THROW(H.Pixel(0, 2), std::out_of_range);
  // Refused when posted, not later when the queue is delivered.
  EXPECT_THROW(Set.PostResize(*W, -1, 5), std::invalid_argument);
}

// The sizes rule with the headless screen of 8192 x 8192: a client area beyond
// it gets a framebuffer cut to it, and the Resize says so.
TEST(HeadlessWidgetSet, AFramebufferIsCutToTheScreen) {
  THeadlessWidgetSet Set;
  // TRecorder drops the sizes, so this sink keeps them.
  struct TSizes : TWindowEventSink {
    std::vector<TSize> Resized;
    void WindowEvent(const TWindowEvent& E) override {
      if (E.Kind == TWindowEvent::TKind::Resize) Resized.push_back({E.Width, E.Height});
    }
  } Sink;
  auto W = Set.NewWindow(Params(MaxClientSide, 20), Sink);
  EXPECT_EQ(W->Framebuffer().Width, 8192);
  EXPECT_EQ(W->Framebuffer().Height, 20);
  // Accepted, as both sides are within MaxClientSide, but delivered as 8192 x 8192. An empty
  // client area is valid too and arrives as 0 x 0.
  Set.PostResize(*W, 9000, 8193);
  Set.PostResize(*W, 0, 0);
  Set.WaitEvents(std::nullopt);
  EXPECT_EQ(Sink.Resized, (std::vector<TSize>{{8192, 8192}, {0, 0}}));
  EXPECT_THROW(Set.PostResize(*W, MaxClientSide + 1, 5), std::invalid_argument);
}

TEST(HeadlessWidgetSet, AnExposedAreaIsLostFromTheScreenUntilPresented) {
  THeadlessWidgetSet Set;
  TRecorder Sink;
  auto W = Set.NewWindow(Params(4, 4), Sink);
  // All 4 x 4 pixels at once, as the rows lie one after another in Bits.
  std::fill_n(W->Framebuffer().Bits, 16, ColorToPixel(clWhite));
  W->Present({0, 0, 4, 4});
  Set.PostExposed(*W, {1, 1, 3, 3});
  Set.WaitEvents(std::nullopt);
  // The sink only records and presents nothing, so the hole stays; pixel (0, 0) lies outside the
  // area and keeps its white.
  EXPECT_EQ(Set.Window(*W).Pixel(1, 1), clUnpainted);
  EXPECT_EQ(Set.Window(*W).Pixel(0, 0), clWhite);
}

TEST(HeadlessFaultGate, RefusesTheChosenRequestsAndCountsPerKind) {
  THeadlessWidgetSet Set;
  TRecorder Sink;
  auto W = Set.NewWindow(Params(4, 4), Sink);
  // Each kind asked as the controls ask it: of the widget set.
  const auto Grant = [&](TPlatformResource R) {
    switch (R) {
      case TPlatformResource::WindowContext: return Set.GrantWindowContext(*W);
      case TPlatformResource::BitmapContext: return Set.GrantImageContext();
      case TPlatformResource::SystemTimer: return Set.GrantTimer();
    }
    return true;
  };
  THeadlessFaultGate& G = Set.Faults();
  EXPECT_TRUE(Grant(TPlatformResource::WindowContext));
  // Counts from this call on: the request granted before it is not included, so the next one
  // passes, the second is refused and the third passes again.
  G.RefuseNth(TPlatformResource::WindowContext, 2);
  EXPECT_TRUE(Grant(TPlatformResource::WindowContext));
  EXPECT_TRUE(Grant(TPlatformResource::SystemTimer)) << "another kind counts apart";
  EXPECT_FALSE(Grant(TPlatformResource::WindowContext));
  EXPECT_TRUE(Grant(TPlatformResource::WindowContext));
  // Holds for every request of this kind until GrantAll.
  G.RefuseAll(TPlatformResource::BitmapContext);
  EXPECT_FALSE(Grant(TPlatformResource::BitmapContext));
  EXPECT_FALSE(Grant(TPlatformResource::BitmapContext));
  G.GrantAll(TPlatformResource::BitmapContext);
  EXPECT_TRUE(Grant(TPlatformResource::BitmapContext));
  // One request before RefuseNth and three after it; a refused request counts as a request too.
  EXPECT_EQ(G.Requests(TPlatformResource::WindowContext), 4);
  EXPECT_EQ(G.Refusals(TPlatformResource::WindowContext), 1);
  EXPECT_EQ(G.Refusals(TPlatformResource::BitmapContext), 2);
}

// An image asks the application's widget set, and no other: before and after
// the headless one is installed, every image may draw.
TEST(HeadlessFaultGate, IsAskedOnlyWhileItsWidgetSetIsTheApplications) {
  TBitmap Image;
  Image.SetSize(2, 2);
  THeadlessWidgetSet Alone;
  Alone.Faults().RefuseAll(TPlatformResource::BitmapContext);
  // Alone exists but is not the application's widget set, so its gate is not asked. This first
  // drawing also gets Image the context it keeps below.
  EXPECT_NO_THROW(Image.Canvas().FillRect({0, 0, 2, 2}));
  {
    TBitmap Fresh;
    // Sized but not drawn on: the context is asked for at the first drawing, which here comes only
    // once the driver's gate refuses.
    Fresh.SetSize(2, 2);
    THeadlessDriver Driver;
    Driver.Faults().RefuseAll(TPlatformResource::BitmapContext);
    EXPECT_THROW(Fresh.Canvas().FillRect({0, 0, 2, 2}), EInvalidOperation);
    EXPECT_NO_THROW(Image.Canvas().FillRect({0, 0, 2, 2})) << "a context once granted is kept";
  }
  TBitmap After;
  After.SetSize(2, 2);
  // The driver ended with the block above, and its refusals with it.
  EXPECT_NO_THROW(After.Canvas().FillRect({0, 0, 2, 2}));
}

// A widget set that refuses nothing needs to say nothing about it.
TEST(WidgetSet, GrantsWindowContextsTimersAndImagesByDefault) {
  // Overrides nothing about granting, so the three answers below come from TWidgetSet itself.
  struct TPlain final : TWidgetSet {
    std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams&, TWindowEventSink&) override { return nullptr; }
    TMonoTime Now() override { return {}; }
    void WaitEvents(std::optional<TMonoTime>) override {}
  } Plain;
  THeadlessWidgetSet Headless;
  TRecorder Sink;
  // Plain's NewWindow returns null, so the window to ask about has to come from another widget
  // set.
  auto W = Headless.NewWindow(Params(1, 1), Sink);
  EXPECT_TRUE(Plain.GrantWindowContext(*W));
  EXPECT_TRUE(Plain.GrantImageContext());
  EXPECT_TRUE(Plain.GrantTimer());
}

}  // namespace
