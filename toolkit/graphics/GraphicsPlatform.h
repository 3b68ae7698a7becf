#pragma once
// What the graphics layer asks of the platform it runs on. The application
// installs its widget set as the platform for as long as it uses it; with none
// installed every image may draw, there are no fonts, and the system's colours
// are those of DefaultSystemColor.

#include "GraphicsTypes.h"

class TFontSource;

// The system's colours where the platform has none of its own: clBtnFace is
// 0x00F0F0F0.
TColor DefaultSystemColor(TSystemColor Role);

class TGraphicsPlatform {
 public:
  virtual ~TGraphicsPlatform() = default;
  // Asked at an off-screen image's first drawing, and again after a refusal:
  // false refuses the image a drawing context.
  virtual bool GrantImageContext() { return true; }
  // Where text finds its fonts; null when the platform has none. It must stay
  // valid for the life of the process (the faces found in it are kept).
  virtual TFontSource* Fonts() { return nullptr; }
  // The colour, 0x00BBGGRR, the system gives Role now.
  virtual TColor SystemColor(TSystemColor Role) { return DefaultSystemColor(Role); }
};

// Installs Platform (nullptr: the one that grants everything) and returns the
// one it replaces (nullptr when that was the default).
TGraphicsPlatform* SetGraphicsPlatform(TGraphicsPlatform* Platform);
TGraphicsPlatform& GraphicsPlatform();

// C as red, green and blue: a system colour as the installed platform gives it
// now. The other bits of a system colour of no known role are ignored.
TColor ColorToRGB(TColor C);
