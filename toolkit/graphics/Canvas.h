#pragma once
// A drawing surface with pen, brush and font, drawing by the pixel rules of GDI.

#include <cstdint>
#include <string>

#include "GraphicsTypes.h"
#include "PenBrush.h"
#include "PixelSurface.h"
#include "PixelWrites.h"

// What a canvas draws on. RequireSurface acquires the drawing context on first
// use and throws the platform's error when none can be had; Damaged hears of
// every changed area (surface coordinates, already clipped) so a window can
// present just that.
class TCanvasTarget {
 public:
  virtual ~TCanvasTarget() = default;
  virtual const TPixelSurface& RequireSurface() = 0;
  virtual void Damaged(const TRect& Area) = 0;
  // The tally of writes to the store behind the surface, which hears of every
  // write by every target on it, and where the surface's (0, 0) lies in that
  // store; none where nobody vouches for that (a copy then compares all).
  virtual TPixelWrites* Writes() { return nullptr; }
  virtual TPoint WritesOrigin() { return {}; }
};

class TCanvas {
 public:
  explicit TCanvas(TCanvasTarget& Target) : Target(Target) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TCopyMode CopyMode = cmSrcCopy;

  // GDI Rectangle: a solid pen outlines columns X1 and X2-1 and rows Y1 and
  // Y2-1 and the brush fills inside; a clear pen fills columns X1..X2-2 and
  // rows Y1..Y2-2. Reversed corners are swapped first.
  void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }

  // GDI Ellipse inscribed in the box; never paints outside columns X1..X2-1 and
  // rows Y1..Y2-1. Reversed corners are swapped first.
  void Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }

  // StretchBlt from Source on Canvas to Dest here, combined by CopyMode (a plain
  // source copy by default). Equal sizes copy exactly; destination pixels
  // opposite source pixels outside Canvas's surface are left alone; nothing
  // happens for a null Canvas or an empty rectangle.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

  // Fills columns Left..Right-1 and rows Top..Bottom-1 with the brush, no pen.
  void FillRect(const TRect& R);
  // Inverts every other pixel along R's edge columns and rows (GDI DrawFocusRect).
  void DrawFocusRect(const TRect& R);
  // GDI LineTo: from the pen position to (X, Y), excluding the end pixel.
  void MoveTo(std::int32_t X, std::int32_t Y) { PenPos = {X, Y}; }
  void LineTo(std::int32_t X, std::int32_t Y);

  // Draws Text with its top-left at (X, Y) in Font, blending antialiased glyphs.
  void TextAt(std::int32_t X, std::int32_t Y, const std::string& Text);
  TSize TextExtent(const std::string& Text);

  TPoint PenPos;

  // The target's surface, acquiring the drawing context if need be. Pixels
  // written through it count as written when it was asked for: ask again
  // before writing after a copy has read them.
  const TPixelSurface& Surface() { return Target.RequireSurface(); }
  TCanvasTarget& GetTarget() { return Target; }

 private:
  TCanvasTarget& Target;
};
