// The framebuffer's pixels reach the screen exactly, only where presented,
// with shared memory or without, in a TrueColor visual of any depth, also on
// screens whose default visual is not TrueColor; it follows the window's real
// size up to the screen's, and nothing else.
#include "X11Fixture.h"  // first: gtest before Xlib

#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <thread>

#include "InterposedCalls.h"

namespace {

struct TPresentCase {
  const char* Name;
  const char* Geometry;
  const char* XvfbArguments;  // -cc N: the default visual's class (3 PseudoColor, 4 TrueColor, 5 DirectColor)
  bool NoShm;
  bool ExpectShm;
  bool ExpectZeroCopy;
  int ExpectDepth;  // of the TrueColor visual the window is made in
};

const TPresentCase PresentCases[] = {
    {"Shm24", "640x480x24", "", false, true, true, 24},
    {"NoShm24", "640x480x24", "", true, false, true, 24},
    {"NoShmExtension24", "640x480x24", "-extension MIT-SHM", false, false, true, 24},
    {"Shm16", "640x480x16", "", false, true, false, 16},
    {"NoShm16", "640x480x16", "", true, false, false, 16},
    {"Shm15", "640x480x15", "", false, true, false, 15},
    {"Shm30", "640x480x30", "", false, true, false, 30},
    {"TrueColor8", "640x480x8", "-cc 4", false, true, false, 8},
    {"NoShmTrueColor8", "640x480x8", "-cc 4", true, false, false, 8},
    // The default visual is not TrueColor; the screen offers TrueColor at its
    // own depth, and at depth 32 with an alpha channel, which comes second.
    {"DirectColor16", "640x480x16", "-cc 5", false, true, false, 16},
    {"DirectColor24", "640x480x24", "-cc 5", false, true, true, 24},
    {"DirectColor30", "640x480x30", "-cc 5", false, true, false, 30},
    {"PseudoColor8", "640x480x8", "-cc 3", false, true, false, 8},
    {"StaticGray8", "640x480x8", "-cc 0", true, false, false, 8},
};

// What the window shows for P, read back as ReadPixels widens it: each
// channel at the nearest level its mask in the window's visual holds.
TPixel AsShown(TPixel P, const Visual& V) {
  auto Channel = [](unsigned Value, unsigned long Mask) {
    const unsigned long Max = Mask >> std::countr_zero(Mask);
    return TPixel((Value * Max + 127) / 255 * 255 / Max);
  };
  return (Channel((P >> 16) & 0xFF, V.red_mask) << 16) | (Channel((P >> 8) & 0xFF, V.green_mask) << 8) |
         Channel(P & 0xFF, V.blue_mask);
}

void PrintTo(const TPresentCase& C, std::ostream* Out) { *Out << C.Name; }

class TPresentTest : public TX11Test, public ::testing::WithParamInterface<TPresentCase> {
 protected:
  std::string Geometry() const override { return GetParam().Geometry; }
  std::string XvfbArguments() const override { return GetParam().XvfbArguments; }
  bool NoShm() const override { return GetParam().NoShm; }
};

TEST_P(TPresentTest, PresentShowsExactlyTheGivenAreaOfTheFramebuffer) {
  const TPresentCase& C = GetParam();
  TX11Window& W = OpenShown(Params(20, 20, 203, 117));
  EXPECT_EQ(W.Image().UsesShm(), C.ExpectShm);
  EXPECT_EQ(W.Image().ZeroCopy(), C.ExpectZeroCopy);
  const TPixelSurface& S = W.Framebuffer();
  ASSERT_EQ(std::make_pair(S.Width, S.Height), std::make_pair(203, 117));

  XWindowAttributes A{};
  ASSERT_TRUE(XGetWindowAttributes(Probe, W.Handle(), &A));
  EXPECT_EQ(A.visual->c_class, TrueColor);
  EXPECT_EQ(A.depth, C.ExpectDepth);
  const bool DefaultVisual = A.visual == DefaultVisual(Probe, DefaultScreen(Probe));
  EXPECT_EQ(A.colormap == DefaultColormap(Probe, DefaultScreen(Probe)), DefaultVisual)
      << "a visual other than the default one needs a colormap of its own";
  const Visual& V = *A.visual;
  auto Pattern = [&V](std::uint32_t Seed) {
    return [&V, Seed](std::int32_t X, std::int32_t Y) { return AsShown(PatternPixel(X, Y, Seed), V); };
  };

  FillPattern(S, 1);
  W.Present(S.Bounds());
  EXPECT_EQ(W.Image().Fenced(), C.ExpectShm) << "the server shares pixmaps wherever it shares memory";
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(), Pattern(1)));

  // A second pattern everywhere, presented only in Area (given partly outside
  // the window): the rest of the window keeps showing the first.
  FillPattern(S, 2);
  const TRect Area{150, 90, 400, 300};
  W.Present(Area);
  const TRect Shown = IntersectRect(Area, S.Bounds());
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(),
                          [&](auto X, auto Y) { return Pattern(Shown.Contains(X, Y) ? 2 : 1)(X, Y); }));

  // Areas that miss the window or reach the ends of int32 change nothing else.
  for (TRect Odd : {TRect{INT32_MIN, INT32_MIN, INT32_MAX, 5}, TRect{-10, -10, 0, 0},
                    TRect{INT32_MAX - 1, 0, INT32_MAX, INT32_MAX}, TRect{50, 50, 10, 10}})
    W.Present(Odd);
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(),
                          [&](auto X, auto Y) { return Pattern(Y < 5 || Shown.Contains(X, Y) ? 2 : 1)(X, Y); }));
}

INSTANTIATE_TEST_SUITE_P(Screens, TPresentTest, ::testing::ValuesIn(PresentCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Another client's grab of the server: while it lasts, the server carries out
// none of our requests. ReleaseAfter lets it go from another thread, first
// doing Before on the grabbing connection.
class TServerGrab {
 public:
  explicit TServerGrab(const std::string& Display) : Grabber(XOpenDisplay(Display.c_str())) {
    if (!Grabber) return;
    XGrabServer(Grabber);
    XSync(Grabber, False);
  }
  ~TServerGrab() {
    if (Releaser.joinable()) Releaser.join();
    if (Grabber) XCloseDisplay(Grabber);
  }
  TServerGrab(const TServerGrab&) = delete;
  TServerGrab& operator=(const TServerGrab&) = delete;

  bool Held() const { return Grabber != nullptr; }
  void ReleaseAfter(int Ms, std::function<void(::Display*)> Before = {}) {
    Releaser = std::thread([this, Ms, Before = std::move(Before)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
      if (Before) Before(Grabber);
      Released = true;
      XUngrabServer(Grabber);
      XSync(Grabber, False);
    });
  }
  bool WasReleased() const { return Released; }

 private:
  ::Display* Grabber;
  std::thread Releaser;
  std::atomic<bool> Released = false;
};

using TSlowServerTest = TX11Test;

// However long the server takes to read a present (here another client's grab
// holds it up), the framebuffer is handed back for drawing only once it has
// read it: what the window shows is what was presented, never what was drawn
// after it.
TEST_F(TSlowServerTest, TheFramebufferIsDrawnAgainOnlyOnceTheServerHasReadThePresent) {
  TX11Window& W = OpenShown(Params(0, 0, 200, 100));
  FillPattern(W.Framebuffer(), 1);
  W.Present(W.Framebuffer().Bounds());
  ASSERT_TRUE(ShowsPixels(W.Handle(), {0, 0, 200, 100}, [](auto X, auto Y) { return PatternPixel(X, Y, 1); }));
  PumpFor(50);

  bool WaitedForTheServer = false;
  {
    TServerGrab Grab(Server.Display());
    ASSERT_TRUE(Grab.Held());
    FillPattern(W.Framebuffer(), 2);
    W.Present(W.Framebuffer().Bounds());  // the server reads it only after the grab
    Grab.ReleaseAfter(200);
    const TPixelSurface& Again = W.Framebuffer();
    WaitedForTheServer = Grab.WasReleased();
    FillPattern(Again, 3);
  }
  EXPECT_TRUE(WaitedForTheServer);
  EXPECT_TRUE(ShowsPixels(W.Handle(), {0, 0, 200, 100}, [](auto X, auto Y) { return PatternPixel(X, Y, 2); }));
}

// An event that arrives while the loop waits for the server to read a present
// is delivered at once, not when something next comes.
TEST_F(TSlowServerTest, AnEventThatCameDuringTheWaitIsDeliveredAtOnce) {
  TX11Window& W = OpenShown(Params(0, 0, 200, 100));
  W.Present(W.Framebuffer().Bounds());
  PumpFor(100);
  Sink.Events.clear();
  {
    TServerGrab Grab(Server.Display());
    ASSERT_TRUE(Grab.Held());
    W.Present(W.Framebuffer().Bounds());  // read only after the grab
    // Carried out before the wait's own request.
    Grab.ReleaseAfter(100, [&](::Display* D) { SendWmProtocol(D, W.Handle(), "WM_DELETE_WINDOW"); });
    W.Framebuffer();  // waits for the server
  }
  const TMonoTime Start = Set->Now();
  Set->WaitEvents(Start + std::chrono::seconds(2));
  EXPECT_EQ(Sink.Count(TWindowEvent::TKind::CloseRequest), 1);
  EXPECT_LT(Set->Now() - Start, std::chrono::milliseconds(500));
}

// A tick's present reads the connection once, in its flush, also after the
// loop has had to wait for the server: presents sent faster than the fence
// confirms them end in such a wait.
TEST_F(TSlowServerTest, AfterAWaitForTheServerEachPresentReadsTheConnectionOnce) {
  TX11Window& W = OpenShown(Params(0, 0, 200, 100));
  PumpFor(100);
  const TRect Band{0, 40, 200, 60};
  for (int I = 0; I < 8; ++I) W.Present(Band);
  PumpFor(50);
  constexpr int Frames = 20;
  const int Before = InterposedCalls::Reads;
  for (int F = 0; F < Frames; ++F) {
    FillPattern(W.Framebuffer(), std::uint32_t(F));
    W.Present(Band);
    Set->WaitEvents(Set->Now() + std::chrono::milliseconds(10));
  }
  // A stray event, or a wait for a server slowed down by other work, costs a
  // few reads more; a flush that reads twice costs one more every frame.
  EXPECT_LE(InterposedCalls::Reads - Before, Frames + Frames / 2);
}

using TRoundTripTest = TX11Test;

// The flush that ends a round trip reads what came before the reply: the next
// wait, with nothing new, does not read the connection again.
TEST_F(TRoundTripTest, AWaitAfterARoundTripReadsNothingAgain) {
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  PumpFor(50);
  const int Before = InterposedCalls::Reads;
  constexpr int Turns = 10;
  for (int I = 0; I < Turns; ++I) {
    W.Context().RoundTrip();
    const int Start = InterposedCalls::Reads;
    Set->WaitEvents(Set->Now() + std::chrono::milliseconds(5));
    EXPECT_EQ(InterposedCalls::Reads - Start, 0) << "turn " << I;
  }
  EXPECT_GE(InterposedCalls::Reads - Before, Turns) << "each round trip reads its reply";
}

// The server, held by another client's grab, carries out none of the
// presents: their fence marks go unconfirmed. The mark's pixel takes four
// values in turn, so the fourth mark would draw the value the pixel still
// shows from before the grab and make the fence look passed; the program
// must wait for the server first (here the grab ends once it waits), so that
// the framebuffer is handed out only once the server has read the presents.
Display* Grabber = nullptr;
bool GrabEnded = false;

TEST_F(TRoundTripTest, UnconfirmedMarksAreWaitedForBeforeTheirValueComesRound) {
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  const TRect All = W.Framebuffer().Bounds();
  FillPattern(W.Framebuffer(), 1);
  W.Present(All);
  if (!W.Image().Fenced()) GTEST_SKIP() << "the server gives no present fence";
  W.Framebuffer();  // the first present read
  Grabber = Probe;
  GrabEnded = false;
  XGrabServer(Probe);
  XSync(Probe, False);
  InterposedCalls::BeforeRoundTripWait = [] {
    if (GrabEnded) return;
    XUngrabServer(Grabber);
    XFlush(Grabber);
    GrabEnded = true;
  };
  for (int I = 0; I < 4; ++I) W.Present(All);
  W.Framebuffer();
  InterposedCalls::BeforeRoundTripWait = nullptr;
  EXPECT_TRUE(GrabEnded) << "the framebuffer was handed out while the server had read none of the presents";
  if (!GrabEnded) XUngrabServer(Probe);
  XSync(Probe, False);
}

using TResizeTest = TX11Test;

// Beyond the screen (1280 x 1024) the framebuffer stops: no more of the window
// can be shown at once. It keeps the pixels that fit, and rows lost to a
// smaller size come back, when it grows again, in the window's colour.
TEST_F(TResizeTest, BeyondTheScreenTheFramebufferStopsAndKeepsWhatFits) {
  TWindowParams P = Params(0, 0, 200, 100);
  P.Color = RGBToColor(0x10, 0x20, 0x30);
  TX11Window& W = OpenShown(P);
  FillPattern(W.Framebuffer(), 3);

  struct TStep {
    int Width, Height;
    int FramebufferWidth, FramebufferHeight;
  } Steps[] = {{2000, 90, 1280, 90}, {MaxClientSide, MaxClientSide, 1280, 1024}, {110, 70, 110, 70}};
  std::int32_t KeptW = 200, KeptH = 100;
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(std::to_string(Step.Width) + "x" + std::to_string(Step.Height));
    Sink.Events.clear();
    XResizeWindow(Probe, W.Handle(), unsigned(Step.Width), unsigned(Step.Height));
    XSync(Probe, False);
    ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TWindowEvent::TKind::Resize) > 0; }));
    const TWindowEvent& E = *std::find_if(Sink.Events.begin(), Sink.Events.end(),
                                          [](auto& E) { return E.Kind == TWindowEvent::TKind::Resize; });
    EXPECT_EQ(std::make_pair(E.Width, E.Height), std::make_pair(Step.FramebufferWidth, Step.FramebufferHeight));
    const TPixelSurface& S = W.Framebuffer();
    ASSERT_EQ(std::make_pair(S.Width, S.Height), std::make_pair(Step.FramebufferWidth, Step.FramebufferHeight));
    KeptW = std::min(KeptW, S.Width);
    KeptH = std::min(KeptH, S.Height);
    for (std::int32_t Y = 0; Y < S.Height; ++Y)
      for (std::int32_t X = 0; X < S.Width; ++X)
        ASSERT_EQ(S.Row(Y)[X], X < KeptW && Y < KeptH ? PatternPixel(X, Y, 3) : TPixel(0x102030))
            << "at " << X << ", " << Y;
  }
}

// Any client may send a ConfigureNotify claiming any size; only the
// server's own say what the window is.
TEST_F(TResizeTest, AConfigureNotifySentByAnotherClientChangesNothing) {
  TX11Window& W = OpenShown(Params(0, 0, 200, 100));
  FillPattern(W.Framebuffer(), 4);
  W.Present(W.Framebuffer().Bounds());
  Sink.Events.clear();
  XEvent E{};
  E.xconfigure.type = ConfigureNotify;
  E.xconfigure.event = E.xconfigure.window = W.Handle();
  E.xconfigure.width = E.xconfigure.height = MaxClientSide;
  XSendEvent(Probe, W.Handle(), False, StructureNotifyMask, &E);
  XSync(Probe, False);
  PumpFor(100);
  EXPECT_EQ(Sink.Count(TWindowEvent::TKind::Resize), 0);
  const TPixelSurface& S = W.Framebuffer();
  ASSERT_EQ(std::make_pair(S.Width, S.Height), std::make_pair(200, 100));
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(), [](auto X, auto Y) { return PatternPixel(X, Y, 4); }));
  FillPattern(S, 5);
  W.Present(S.Bounds());
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(), [](auto X, auto Y) { return PatternPixel(X, Y, 5); }));
}

// Of a run of resizes already received only the last makes a framebuffer.
TEST_F(TResizeTest, AStormOfResizesEndsInOneResizeToTheLastSize) {
  TX11Window& W = OpenShown(Params(0, 0, 200, 100));
  Sink.Events.clear();
  for (int I = 1; I <= 50; ++I) XResizeWindow(Probe, W.Handle(), unsigned(200 + I * 7), unsigned(100 + I * 3));
  XSync(Probe, False);
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TWindowEvent::TKind::Resize) > 0; }));
  PumpFor(50);
  EXPECT_EQ(Sink.Count(TWindowEvent::TKind::Resize), 1);
  const TPixelSurface& S = W.Framebuffer();
  EXPECT_EQ(std::make_pair(S.Width, S.Height), std::make_pair(550, 250));
  FillPattern(S, 6);
  W.Present(S.Bounds());
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(), [](auto X, auto Y) { return PatternPixel(X, Y, 6); }));
}

// A storm longer than one read of the connection is caught up in one pass
// over the events (a search of the whole queue for each resize would look at
// the square of their number), ends in the last size, and the ping behind it
// is answered once it is through.
TEST_F(TResizeTest, ALongStormIsCaughtUpInOnePassOverTheQueue) {
  TX11Window& W = OpenShown(Params(0, 0, 200, 100));
  Sink.Events.clear();
  constexpr int Storm = 20000;
  for (int I = 1; I <= Storm; ++I) XResizeWindow(Probe, W.Handle(), unsigned(200 + I % 350), unsigned(100 + I % 150));
  XResizeWindow(Probe, W.Handle(), 550, 250);
  const Window Root = DefaultRootWindow(Probe);
  XSelectInput(Probe, Root, SubstructureNotifyMask);
  SendProtocolMessage(W.Handle(), "_NET_WM_PING", 4343);
  XSync(Probe, False);
  InterposedCalls::SearchedDisplay = W.Context().Dpy;
  InterposedCalls::EventsSearched = 0;
  bool Answered = false;
  EXPECT_TRUE(PumpUntil(
      [&] {
        XEvent E;
        while (!Answered && XCheckTypedWindowEvent(Probe, Root, ClientMessage, &E))
          Answered = Atom(E.xclient.data.l[0]) == AtomNamed("_NET_WM_PING") && E.xclient.data.l[1] == 4343;
        return Answered && Sink.Count(TWindowEvent::TKind::Resize) > 0;
      },
      60000));
  InterposedCalls::SearchedDisplay = nullptr;
  EXPECT_LT(InterposedCalls::EventsSearched, 2 * Storm) << "queued events looked at by searches";
  const TWindowEvent* Last = nullptr;
  for (const TWindowEvent& E : Sink.Events)
    if (E.Kind == TWindowEvent::TKind::Resize) Last = &E;
  ASSERT_NE(Last, nullptr);
  EXPECT_EQ(std::make_pair(Last->Width, Last->Height), std::make_pair(550, 250));
  const TPixelSurface& S = W.Framebuffer();
  EXPECT_EQ(std::make_pair(S.Width, S.Height), std::make_pair(550, 250));
  FillPattern(S, 6);
  W.Present(S.Bounds());
  EXPECT_TRUE(ShowsPixels(W.Handle(), S.Bounds(), [](auto X, auto Y) { return PatternPixel(X, Y, 6); }));
}

}  // namespace
