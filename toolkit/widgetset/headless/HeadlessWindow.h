#pragma once
// A window of the headless widget set: an in-memory framebuffer the controls
// draw into, and a screen image that shows what was last presented.

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/widgetset/WidgetSet.h"

class THeadlessWidgetSet;

using TKeySet = std::bitset<std::size_t(TKey::Other) + 1>;

// Screen and framebuffer pixels nobody has painted yet: on creation, in an area
// lost by Exposed (screen only) and in the part a Resize adds. A colour no control
// uses, so a test sees at once where painting or presenting was missed.
inline constexpr TColor clUnpainted = 0x00FF00FF;

class THeadlessWindow final : public TNativeWindow {
 public:
  ~THeadlessWindow() override;
  THeadlessWindow(const THeadlessWindow&) = delete;
  THeadlessWindow& operator=(const THeadlessWindow&) = delete;

  const TPixelSurface& Framebuffer() override { return Frame; }
  void Show() override { IsShown = true; }
  // Copies Area of the framebuffer (clipped to the client area) to the screen.
  void Present(const TRect& Area) override;
  void AccessibleChanged(TAccessible& Object, TAccessibleChange Change) override {
    Changes.push_back({Object.AccessibleId(), Change});
  }

  // As passed to NewWindow; the icon's pixels are the caller's and not kept.
  const TWindowParams& Params() const { return WindowParams; }
  bool Shown() const { return IsShown; }
  std::int32_t ClientWidth() const { return Frame.Width; }
  std::int32_t ClientHeight() const { return Frame.Height; }
  std::int64_t PresentCount() const { return Presents; }
  // The clipped area of the last Present (empty before the first).
  const TRect& LastPresented() const { return LastArea; }

  // The window's accessible tree as a platform would read it, with the
  // client area at Left, Top on the screen; none without one.
  std::optional<TAccessibleNode> AccessibleTree() const;
  struct TChangeNotice {
    std::uint64_t Object;
    TAccessibleChange Change;
    friend bool operator==(const TChangeNotice&, const TChangeNotice&) = default;
  };
  // Every change notice so far, oldest first.
  const std::vector<TChangeNotice>& AccessibleChanges() const { return Changes; }

  // What the window shows, in client coordinates.
  const TPixelSurface& Screen() const { return ScreenView; }
  // The colour the window shows at (X, Y); throws std::out_of_range off the client area.
  TColor Pixel(std::int32_t X, std::int32_t Y) const;
  // The colour the controls left in the framebuffer at (X, Y); same range rule.
  TColor FramebufferPixel(std::int32_t X, std::int32_t Y) const;

 private:
  friend class THeadlessWidgetSet;

using TKeySet = std::bitset<std::size_t(TKey::Other) + 1>;
  THeadlessWindow(THeadlessWidgetSet& Owner, const TWindowParams& Params, TWindowEventSink& Sink,
                  std::uint64_t Id);
  // New memory of the given size; pixels that still fit are kept, the rest are unpainted.
  void Reallocate(std::int32_t Width, std::int32_t Height);
  void LoseScreen(const TRect& Area);

  THeadlessWidgetSet& WidgetSet;
  TWindowParams WindowParams;
  TWindowEventSink& Sink;
  std::uint64_t Id;
  bool IsShown = false;
  std::int64_t Presents = 0;
  TRect LastArea;
  TKeySet KeysPressed;  // pressed here and not released; forgotten when the focus leaves
  std::vector<TChangeNotice> Changes;
  std::vector<TPixel> FrameMemory, ScreenMemory;
  TPixelSurface Frame, ScreenView;
};
