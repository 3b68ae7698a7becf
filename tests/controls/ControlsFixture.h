#pragma once
// Every test starts with the test form made from its built-in layout and
// shown on a fresh headless widget set.

#include <gtest/gtest.h>

#include <chrono>

#include "TestForm.h"
#include "toolkit/controls/Application.h"
#include "toolkit/testing/HeadlessDriver.h"

using namespace std::chrono_literals;

class TControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Probe = {};
    Application->CreateForm(Form1);
    Driver.ShowMainForm();
  }
  void TearDown() override { Probe = {}; }

  THeadlessWindow& MainWindow() { return Driver.Window(*Form1); }
  // Pixel of the main window's screen at a point of PaintBox1.
  TColor PaintBoxPixel(std::int32_t X, std::int32_t Y) {
    return MainWindow().Pixel(Form1->PaintBox1->Left() + X, Form1->PaintBox1->Top() + Y);
  }
  // Starts Timer1 at Interval from the next click's handler, and clicks.
  void StartTimer(std::int32_t Interval) {
    Probe.OnClick = [Interval](TTestForm& F) {
      F.Timer1->SetInterval(Interval);
      F.Timer1->SetEnabled(true);
    };
    Driver.Click(*Form1->Button1);
    Probe.OnClick = nullptr;
  }

  THeadlessDriver Driver;
  TTestForm* Form1 = nullptr;
};
