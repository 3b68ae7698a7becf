// What the window tells the window manager, read back from the server.
#include "X11Fixture.h"  // first: gtest before Xlib

#include <X11/Xatom.h>
#include <unistd.h>

namespace {

using TPropertiesTest = TX11Test;

// Images whose pixels come in runs of 1 to 4, and their pixels expanded.
struct TIconSet {
  std::vector<std::vector<std::uint32_t>> Pixels;
  // Runs owns the run lists whose data pointers go into Images, so it has to stay alive and
  // unchanged while the images are in use.
  std::vector<std::vector<TIconRun>> Runs;
  std::vector<TIconImage> Images;
  explicit TIconSet(std::initializer_list<std::int32_t> Sizes) {
    for (std::int32_t S : Sizes) {
      std::vector<std::uint32_t> P;
      std::vector<TIconRun> R;
      for (std::uint32_t I = 0; P.size() < std::size_t(S) * S; ++I) {
        // Run lengths cycle through 1, 2, 3, 4, and the last run is cut so that the counts add up
        // to exactly S * S. For 48 that is 2304 pixels: 230 cycles of 10 make 2300, then come 1, 2
        // and a 3 cut to 1.
        const std::uint32_t Count = std::min<std::uint32_t>(I % 4 + 1, std::uint32_t(std::size_t(S) * S - P.size()));
        // The size and the run number are part of the pixel, so a mix-up of images or runs shows:
        // run 5 of size 48 is 0x80300005.
        R.push_back({Count, 0x80000000u | std::uint32_t(S) << 16 | I});
        P.insert(P.end(), Count, R.back().Pixel);
      }
      Pixels.push_back(std::move(P));
      Runs.push_back(std::move(R));
    }
    std::size_t I = 0;
    for (std::int32_t S : Sizes) Images.push_back({S, Runs[I++].data()});
  }
};

TEST_F(TPropertiesTest, MainWindowCarriesNamesClassPidProtocolsIconAndPlacement) {
  TWindowParams P = Params(50, 60, 200, 100, "Fen\xC3\xAAtre \xE2\x9C\x93");
  TIconSet Icon{48, 16, 256};
  P.Icon = Icon.Images;
  const Window H = OpenShown(P).Handle();

  Atom Type = 0;
  // U+00EA is the single byte EA in Latin-1, while U+2713 has no place there and is expected as a
  // question mark.
  EXPECT_EQ(PropertyText(H, "WM_NAME"), "Fen\xEAtre ?");  // Latin-1
  EXPECT_EQ(PropertyText(H, "_NET_WM_NAME"), P.Caption);
  Property(H, "_NET_WM_NAME", &Type);
  EXPECT_EQ(Type, AtomNamed("UTF8_STRING"));
  EXPECT_EQ(PropertyText(H, "_NET_WM_ICON_NAME"), P.Caption);

  // WM_CLASS is two strings, each closed by a zero byte. The zeros are added as characters because
  // a C string literal would be cut at the first one.
  std::string Class = PropertyText(H, "WM_CLASS");
  EXPECT_EQ(Class, std::string(program_invocation_short_name) + '\0' + "Sky" + '\0');
  EXPECT_EQ(Property32(H, "_NET_WM_PID"), std::vector<long>{long(getpid())});
  char Host[256] = {};
  gethostname(Host, sizeof Host - 1);
  EXPECT_EQ(PropertyText(H, "WM_CLIENT_MACHINE"), Host);

  std::vector<long> Protocols = Property32(H, "WM_PROTOCOLS");
  EXPECT_EQ(Protocols, (std::vector<long>{long(AtomNamed("WM_DELETE_WINDOW")), long(AtomNamed("_NET_WM_PING"))}));
  EXPECT_EQ(Property32(H, "_NET_WM_WINDOW_TYPE"), std::vector<long>{long(AtomNamed("_NET_WM_WINDOW_TYPE_NORMAL"))});
  EXPECT_TRUE(Property(H, "WM_TRANSIENT_FOR").empty());

  // Every size, each as width, height and its ARGB pixels.
  std::vector<long> IconData = Property32(H, "_NET_WM_ICON");
  // At walks the flat array: 48 takes 2 + 2304 longs and leaves it at 2306, 16 moves it to 2564
  // and 256 to 68102, which must be the whole length.
  std::size_t At = 0;
  for (std::size_t I = 0; I < Icon.Images.size(); ++I) {
    // Asserted, not just expected, because the reads below would otherwise run past the end of a
    // short property.
    ASSERT_LT(At + 2, IconData.size());
    const std::int32_t Size = Icon.Images[I].Size;
    EXPECT_EQ(IconData[At], Size);
    EXPECT_EQ(IconData[At + 1], Size);
    At += 2;
    ASSERT_LE(At + std::size_t(Size) * Size, IconData.size());
    // The top bit of each pixel is set, so its long may be negative; the cast compares the low 32
    // bits.
    for (std::size_t K = 0; K < std::size_t(Size) * Size; ++K)
      ASSERT_EQ(std::uint32_t(IconData[At + K]), Icon.Pixels[I][K]) << "size " << Size << " pixel " << K;
    At += std::size_t(Size) * Size;
  }
  EXPECT_EQ(At, IconData.size());

  XSizeHints Hints{};
  long Supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(Probe, H, &Hints, &Supplied));
  const long Wanted = USPosition | PPosition | PSize | PWinGravity;
  EXPECT_EQ(Hints.flags & Wanted, Wanted);
  EXPECT_EQ(Hints.flags & (PMinSize | PMaxSize), 0);
  EXPECT_EQ(Hints.win_gravity, NorthWestGravity);
  EXPECT_EQ(std::vector<int>({Hints.x, Hints.y, Hints.width, Hints.height}), std::vector<int>({50, 60, 200, 100}));

  XWMHints* WmHints = XGetWMHints(Probe, H);
  ASSERT_NE(WmHints, nullptr);
  EXPECT_TRUE((WmHints->flags & InputHint) && WmHints->input);
  XFree(WmHints);
}

TEST_F(TPropertiesTest, FixedSizeWindowHasEqualMinimumAndMaximumSize) {
  TWindowParams P = Params(0, 0, 320, 240);
  P.Sizeable = false;
  const Window H = OpenShown(P).Handle();
  XSizeHints Hints{};
  long Supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(Probe, H, &Hints, &Supplied));
  EXPECT_EQ(Hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(std::vector<int>({Hints.min_width, Hints.min_height, Hints.max_width, Hints.max_height}),
            std::vector<int>({320, 240, 320, 240}));
}

TEST_F(TPropertiesTest, BackgroundIsTheWindowColourBeforeAnyPresent) {
  TWindowParams P = Params(10, 10, 64, 48);
  P.Color = RGBToColor(0x12, 0x34, 0x56);
  const Window H = OpenShown(P).Handle();
  EXPECT_TRUE(ShowsPixels(H, {0, 0, 64, 48}, [](std::int32_t, std::int32_t) { return TPixel(0x123456); }));
}

TEST_F(TPropertiesTest, DialogIsTransientForItsOwnerAndOpensCentredOverIt) {
  TX11Window& Owner = OpenShown(Params(100, 100, 400, 300));
  TWindowParams P = Params(0, 0, 200, 100, "Error");
  P.Owner = &Owner;
  P.CenterOnOwner = true;
  P.Sizeable = false;
  // OpenShown counts exposures in the sink it is given. In Sink the owner's would already be there
  // and end the wait before the dialog is exposed, hence a sink of its own.
  TRecordingSink DialogSink;
  TX11Window& Dialog = OpenShown(P, DialogSink);
  EXPECT_EQ(Property32(Dialog.Handle(), "WM_TRANSIENT_FOR"), std::vector<long>{long(Owner.Handle())});
  EXPECT_EQ(Property32(Dialog.Handle(), "_NET_WM_WINDOW_TYPE"),
            std::vector<long>{long(AtomNamed("_NET_WM_WINDOW_TYPE_DIALOG"))});
  int X = 0, Y = 0;
  Window Child;
  XTranslateCoordinates(Probe, Dialog.Handle(), DefaultRootWindow(Probe), 0, 0, &X, &Y, &Child);
  // Works out to (200, 200), not the (0, 0) passed to Params.
  EXPECT_EQ(std::make_pair(X, Y), std::make_pair(100 + (400 - 200) / 2, 100 + (300 - 100) / 2));
}

}  // namespace
