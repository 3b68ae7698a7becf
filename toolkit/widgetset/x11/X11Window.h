#pragma once
// A top-level X window showing a framebuffer, and the dispatch of its events
// (translated by X11EventTranslation.h) to the controls.

#include <X11/Xlib.h>

#include <bitset>
#include <memory>

#include "toolkit/widgetset/atspi/AtspiBridge.h"
#include "X11Context.h"
#include "X11Presenter.h"
#include "X11WindowImage.h"
#include "toolkit/widgetset/WidgetSet.h"

class TX11Window final : public TNativeWindow, public TAtspiWindow {
 public:
  TX11Window(std::shared_ptr<TX11Context> Context, std::shared_ptr<TX11Presenter> Presenter,
             const TWindowParams& Params, TWindowEventSink& Sink);
  ~TX11Window() override;
  TX11Window(const TX11Window&) = delete;
  TX11Window& operator=(const TX11Window&) = delete;

  // Handed out for drawing only once the server has read what was presented from it.
  const TPixelSurface& Framebuffer() override {
    Presents->Settle();
    return Buffer.Surface();
  }
  void Show() override;
  void Present(const TRect& Area) override;
  void AccessibleChanged(TAccessible& Object, TAccessibleChange Change) override;

  TAccessible* AccessibleRoot() override { return Accessible; }
  TPoint ClientOrigin() override;
  void DeliverRequest(const TWindowEvent& Event) override { Sink.WindowEvent(Event); }

  Window Handle() const { return Win; }
  TX11Context& Context() { return C; }
  TX11WindowImage& Image() { return Buffer; }
  // Translates one event addressed to this window and hands the result to the
  // sink; returns whether the sink got one. The sink may destroy this window.
  bool HandleEvent(XEvent& E);
  // Fits the framebuffer to the last size the server reported, if it has not
  // been fitted yet, and hands the resize to the sink; returns whether the
  // sink got it. Called once the queue is empty: of a run of resizes only the
  // last needs a framebuffer, and the run is caught up in one pass over the
  // queue. The sink may destroy this window.
  bool TakeResize();
  bool ResizePending() const { return PendingResize; }

 private:
  void SetProperties(const TWindowParams& Params);
  void SetIcon(const TWindowParams& Params);
  void SetSizeHints(std::int32_t X, std::int32_t Y);
  void ReplyToPing(const XClientMessageEvent& E);
  bool IsAutoRepeatRelease(const XKeyEvent& E);
  bool LaterMotionQueued();
  bool Deliver(const TWindowEvent& Event);

  std::shared_ptr<TX11Context> Ctx;
  TX11Context& C;
  std::shared_ptr<TX11Presenter> Presents;
  TWindowEventSink& Sink;
  Window Win = 0;
  GC Gc = nullptr;
  TPixel Background;
  std::int32_t Left, Top;
  bool Sizeable;
  bool CenterOnOwner;
  Window Owner = 0;
  bool Gone = false;  // destroyed by another client
  bool PendingResize = false;  // the server reported PendingWidth x PendingHeight, not yet taken
  std::int32_t PendingWidth = 0, PendingHeight = 0;
  TAccessible* Accessible;
  std::bitset<256> KeysDown;  // pressed here and not released; forgotten when the focus leaves
  TX11WindowImage Buffer;     // last: its conversion tables would part the fields a present reads
};
