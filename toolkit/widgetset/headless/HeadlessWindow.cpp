// Framebuffer, screen image and presenting of a headless window.
#include "HeadlessWindow.h"

#include <algorithm>
#include <stdexcept>

#include "HeadlessWidgetSet.h"
#include "toolkit/widgetset/FramebufferSize.h"

THeadlessWindow::THeadlessWindow(THeadlessWidgetSet& Owner, const TWindowParams& Params,
                                 TWindowEventSink& Sink, std::uint64_t Id)
    : WidgetSet(Owner), WindowParams(Params), Sink(Sink), Id(Id) {
  // The copied entries still point at the caller's pixels. They are rebuilt from Params with the
  // size alone, so no pointer outlives the caller's data.
  WindowParams.Icon.clear();
  for (const TIconImage& I : Params.Icon) WindowParams.Icon.push_back({I.Size, nullptr});
  // Both surfaces are still empty here, so there is nothing to keep and the new pixels all start
  // as clUnpainted.
  Reallocate(Params.ClientWidth, Params.ClientHeight);
}

THeadlessWindow::~THeadlessWindow() { WidgetSet.Forget(*this); }

// Old is a view into Memory, so the kept pixels must be copied before Memory is replaced.
static TPixelSurface Resized(std::vector<TPixel>& Memory, const TPixelSurface& Old,
                             std::int32_t Width, std::int32_t Height) {
  std::vector<TPixel> New(std::size_t(Width) * std::size_t(Height));
  // View stays valid after the move below, because moving a vector hands over its buffer without
  // relocating the pixels.
  const TPixelSurface View{New.data(), Width, Height, Width};
  CopyKeptPixels(Old, View, ColorToPixel(clUnpainted));
  Memory = std::move(New);  // frees the old pixels: a stale view is caught by the sanitizer
  return View;
}

// Frame and ScreenView change together and have the same size. Present relies on this: it clips to
// Frame alone and then writes to ScreenView.
void THeadlessWindow::Reallocate(std::int32_t Width, std::int32_t Height) {
  const TSize S = FramebufferSize({Width, Height},
                                  {THeadlessWidgetSet::ScreenWidth, THeadlessWidgetSet::ScreenHeight}, {0, 0});
  Frame = Resized(FrameMemory, Frame, S.Width, S.Height);
  ScreenView = Resized(ScreenMemory, ScreenView, S.Width, S.Height);
}

void THeadlessWindow::Present(const TRect& Area) {
  const TRect R = Frame.Clip(Area.Normalized());
  // Counted and recorded even when nothing is left after clipping, so a Present outside the client
  // area still shows in PresentCount.
  ++Presents;
  LastArea = R;
  // Bottom is exclusive: an area from Top 2 to Bottom 5 copies rows 2, 3 and 4.
  for (std::int32_t Y = R.Top; Y < R.Bottom; ++Y)
    std::copy_n(Frame.Row(Y) + R.Left, R.Width(), ScreenView.Row(Y) + R.Left);
}

// The framebuffer keeps its pixels, so presenting the area again restores it without repainting.
void THeadlessWindow::LoseScreen(const TRect& Area) {
  const TRect R = ScreenView.Clip(Area.Normalized());
  for (std::int32_t Y = R.Top; Y < R.Bottom; ++Y)
    std::fill_n(ScreenView.Row(Y) + R.Left, R.Width(), ColorToPixel(clUnpainted));
}

static TColor PixelAt(const TPixelSurface& S, std::int32_t X, std::int32_t Y) {
  if (!S.Bounds().Contains(X, Y))
    throw std::out_of_range("headless window: pixel (" + std::to_string(X) + ", " +
                            std::to_string(Y) + ") lies outside the client area");
  return PixelToColor(S.Row(Y)[X]);
}

TColor THeadlessWindow::Pixel(std::int32_t X, std::int32_t Y) const { return PixelAt(ScreenView, X, Y); }

TColor THeadlessWindow::FramebufferPixel(std::int32_t X, std::int32_t Y) const {
  return PixelAt(Frame, X, Y);
}

std::optional<TAccessibleNode> THeadlessWindow::AccessibleTree() const {
  if (!WindowParams.Accessible) return std::nullopt;
  return AccessibleSnapshot(*WindowParams.Accessible, WindowParams.Left, WindowParams.Top);
}
