#pragma once
// Tests of the X11 widget set on a private Xvfb: the widget set under test
// and a second connection (Probe) through which the test looks at the server.

// gtest comes before Xlib, whose macros (None, Bool...) would clash with its names.
#include <gtest/gtest.h>

#include "toolkit/widgetset/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/ProcessWindow.h"
#include "harness/WmProtocol.h"
#include "harness/XvfbServer.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

struct TRecordingSink : TWindowEventSink {
  std::vector<TWindowEvent> Events;
  std::function<void(const TWindowEvent&)> OnEvent;
  void WindowEvent(const TWindowEvent& E) override {
    Events.push_back(E);
    if (OnEvent) OnEvent(E);
  }
  int Count(TWindowEvent::TKind K) const;
};

// The test pattern: every pixel differs from its neighbours in all channels.
TPixel PatternPixel(std::int32_t X, std::int32_t Y, std::uint32_t Seed);
void FillPattern(const TPixelSurface& S, std::uint32_t Seed);

class TX11Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Overridden by fixtures that want another server or widget-set setup.
  virtual std::string Geometry() const { return "1280x1024x24"; }
  virtual std::string XvfbArguments() const { return ""; }
  virtual bool WithWindowManager() const { return false; }
  virtual bool NoShm() const { return false; }
  // False: only the server is started; the test runs its own clients.
  virtual bool ConnectInProcess() const { return true; }

  TWindowParams Params(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                       std::int32_t Height, const std::string& Caption = "Test");
  TX11Window& Open(const TWindowParams& P, TRecordingSink& To);
  TX11Window& Open(const TWindowParams& P) { return Open(P, Sink); }
  // Opens, shows and waits until the window's first Expose.
  TX11Window& OpenShown(const TWindowParams& P, TRecordingSink& To);
  TX11Window& OpenShown(const TWindowParams& P) { return OpenShown(P, Sink); }
  // Runs the widget set's loop until Done holds (true) or TimeoutMs passes (false).
  bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);
  void PumpFor(int Ms);

  // The server's pixels of W's client area in R, as 0x00RRGGBB widened to 8 bits a channel.
  std::vector<TPixel> ReadPixels(Window W, const TRect& R);
  // Waits until the server shows Expected(x, y) inside R (within Tolerance a channel).
  ::testing::AssertionResult ShowsPixels(Window W, const TRect& R,
                                         const std::function<TPixel(std::int32_t, std::int32_t)>& Expected,
                                         int Tolerance = 0, int TimeoutMs = 3000);

  Window FrameOf(Window W) { return ::FrameOf(Probe, W); }
  std::vector<unsigned char> Property(Window W, const char* Name, Atom* Type = nullptr,
                                      int* Format = nullptr);
  std::vector<long> Property32(Window W, const char* Name);
  std::string PropertyText(Window W, const char* Name);
  Atom AtomNamed(const char* Name) { return XInternAtom(Probe, Name, False); }
  void SendProtocolMessage(Window W, const char* Protocol, long Time = CurrentTime) {
    SendWmProtocol(Probe, W, Protocol, Time);
  }
  bool RunXdotool(const std::vector<std::string>& Args);

  TXvfbServer Server;
  std::unique_ptr<TWidgetSet> Set;
  ::Display* Probe = nullptr;
  TRecordingSink Sink;
  std::vector<std::unique_ptr<TNativeWindow>> Windows;
};
