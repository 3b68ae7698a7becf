// Runs the real main window on the headless widget set and writes PNG images
// of its whole client area, driven by the arguments in order:
//
//   sky-snapshot --out DIR [press | tick N | shot NAME]...
//
// press: a click on Button1; tick N: the virtual clock moves on N x 30 ms, the
// ticks of a run adding up to at most 100000; shot NAME: writes DIR/NAME.png.
// DIR is made when it is missing.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneGeometry.h"
#include "shell/Form1.h"
#include "toolkit/testing/HeadlessDriver.h"
#include "toolkit/graphics/PngFile.h"

namespace {

constexpr const char* Usage =
    "usage: sky-snapshot --out DIR [press | tick N | shot NAME]...   (N >= 0, all N together <= 100000)\n";

// 50 minutes of virtual time, over 140 passes of the cloud; a tick costs about
// 10 us, so a run takes about a second at most.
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

// A file name inside DIR: no directory parts, and no control characters,
// which no listing of the folder would show as they are.
bool ValidName(std::string_view Name) {
  for (const char C : Name)
    if (C == '/' || static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return false;
  return !Name.empty() && Name != "." && Name != "..";
}

bool Parse(int Argc, char** Argv, std::string& Out, std::vector<TAction>& Actions) {
  if (Argc < 3 || std::string_view(Argv[1]) != "--out" || !*Argv[2]) return false;
  Out = Argv[2];
  long long Ticks = 0;
  for (int I = 3; I < Argc; ++I) {
    const std::string_view Word = Argv[I];
    if (Word == "press") {
      Actions.push_back({TAction::Press, 0, {}});
    } else if (Word == "tick" && I + 1 < Argc) {
      TAction A{TAction::Tick, 0, {}};
      if (!ParseCount(Argv[++I], A.Ticks) || A.Ticks > MaxTicks - Ticks) return false;
      Ticks += A.Ticks;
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
  std::error_code Error;
  std::filesystem::create_directories(Out, Error);
  if (Error) {
    std::fprintf(stderr, "sky-snapshot: cannot make the folder %s: %s\n", Out.c_str(), Error.message().c_str());
    return 1;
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
