// Runs the real main window on the headless widget set and writes PNG images
// of its whole client area, driven by the arguments in order:
//
//   sky-snapshot --out DIR [press | tick N | shot NAME]...
//
// press: a click on Button1; tick N: the virtual clock moves on N x 30 ms, for
// N from 0 to 100000; shot NAME: writes DIR/NAME.png.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneGeometry.h"
#include "shell/Form1.h"
#include "toolkit/testing/HeadlessDriver.h"
#include "toolkit/graphics/PngFile.h"

namespace {

constexpr const char* Usage =
    "usage: sky-snapshot --out DIR [press | tick N | shot NAME]...   (0 <= N <= 100000)\n";

// 50 minutes of virtual time, over 140 passes of the cloud; a tick costs about
// 10 us, so the longest action takes about a second.
constexpr long long MaxTicks = 100'000;

struct TAction {
  enum TKind { Press, Tick, Shot };
  TKind Kind;
  long long Ticks;
  std::string Name;
};

bool ParseCount(std::string_view Text, long long& Count) {
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
  return Error == std::errc() && End == Text.data() + Text.size() && Count >= 0 && Count <= MaxTicks;
}

// A file name inside DIR: no directory parts.
bool ValidName(std::string_view Name) {
  return !Name.empty() && Name.find('/') == std::string_view::npos && Name != "." && Name != "..";
}

bool Parse(int Argc, char** Argv, std::string& Out, std::vector<TAction>& Actions) {
  if (Argc < 3 || std::string_view(Argv[1]) != "--out" || !*Argv[2]) return false;
  Out = Argv[2];
  for (int I = 3; I < Argc; ++I) {
    const std::string_view Word = Argv[I];
    if (Word == "press") {
      Actions.push_back({TAction::Press, 0, {}});
    } else if (Word == "tick" && I + 1 < Argc) {
      TAction A{TAction::Tick, 0, {}};
      if (!ParseCount(Argv[++I], A.Ticks)) return false;
      Actions.push_back(A);
    } else if (Word == "shot" && I + 1 < Argc && ValidName(Argv[I + 1])) {
      Actions.push_back({TAction::Shot, 0, Argv[++I]});
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::string Out;
  std::vector<TAction> Actions;
  if (!Parse(Argc, Argv, Out, Actions)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    THeadlessDriver Driver;
    Application->CreateForm(Form1);
    Driver.ShowMainForm();
    for (const TAction& A : Actions) {
      switch (A.Kind) {
        case TAction::Press: Driver.Click(*Form1->Button1); break;
        case TAction::Tick: Driver.Advance(std::chrono::milliseconds(A.Ticks * TickInterval)); break;
        case TAction::Shot: SavePng(Out + "/" + A.Name + ".png", Driver.Window(*Form1).Screen()); break;
      }
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "sky-snapshot: %s\n", E.what());
    return 1;
  }
  return 0;
}
