#pragma once
// What the graphics layer asks of the platform it runs on. The application
// installs its widget set as the platform for as long as it uses it; with none
// installed every image may draw and there are no fonts.

class TFontSource;

class TGraphicsPlatform {
 public:
  virtual ~TGraphicsPlatform() = default;
  // Asked at an off-screen image's first drawing, and again after a refusal:
  // false refuses the image a drawing context.
  virtual bool GrantImageContext() { return true; }
  // Where text finds its fonts; null when the platform has none. It must stay
  // valid for the life of the process (the faces found in it are kept).
  virtual TFontSource* Fonts() { return nullptr; }
};

// Installs Platform (nullptr: the one that grants everything) and returns the
// one it replaces (nullptr when that was the default).
TGraphicsPlatform* SetGraphicsPlatform(TGraphicsPlatform* Platform);
TGraphicsPlatform& GraphicsPlatform();
