#pragma once
// Every test starts with the program's own main window, made from its layout
// and shown on a fresh headless widget set.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "scene/SceneGeometry.h"
#include "shell/Form1.h"
#include "toolkit/controls/Application.h"
#include "toolkit/testing/HeadlessDriver.h"

// A picture kept by value, to compare with what the window shows later.
struct TPicture {
  std::vector<TPixel> Pixels;
  TPixelSurface View;
};

class TSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form1);
    Driver.ShowMainForm();
  }

  void Press() { Driver.Click(*Form1->Button1); }
  void Tick(int Count = 1) { Driver.Advance(std::chrono::milliseconds(Count * TickInterval)); }

  // What the window shows over PaintBox1.
  TPixelSurface PaintBoxScreen() {
    const TPaintBox& P = *Form1->PaintBox1;
    return Driver.Window(*Form1).Screen().Sub({P.Left(), P.Top(), P.Left() + P.Width(), P.Top() + P.Height()});
  }
  TColor PaintBoxPixel(std::int32_t X, std::int32_t Y) { return PixelToColor(PaintBoxScreen().Row(Y)[X]); }

  static TPicture Keep(const TPixelSurface& S) {
    TPicture P;
    P.Pixels.resize(std::size_t(S.Width) * S.Height);
    P.View = {P.Pixels.data(), S.Width, S.Height, S.Width};
    for (std::int32_t Y = 0; Y < S.Height; ++Y) std::copy_n(S.Row(Y), S.Width, P.View.Row(Y));
    return P;
  }

  // The paint box shows Scene with exactly the cloud figure at (X, CloudStartY)
  // drawn on it, modelled with the canvas on an image of our own.
  ::testing::AssertionResult ShowsSceneWithCloudAt(const TPicture& Scene, std::int32_t X);

  THeadlessDriver Driver;
};

// Rows From..To-1 of A and B hold the same pixels; otherwise names the first that differs.
::testing::AssertionResult RowsEqual(const TPixelSurface& A, const TPixelSurface& B, std::int32_t From,
                                     std::int32_t To);
