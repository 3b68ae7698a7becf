#pragma once
// How the graphics tests write expected pictures, damage and case names, over
// the shared guard-framed surface (tests/support/TestSurface.h).

#include <cctype>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSurface.h"

// Expected pictures are written as one string of rows of Width characters.
inline std::string Rows(const std::string& Flat, std::size_t Width) {
  std::string Result;
  for (std::size_t I = 0; I < Flat.size(); I += Width) {
    if (I > 0) Result += '\n';
    Result += Flat.substr(I, Width);
  }
  return Result;
}

inline std::ostream& operator<<(std::ostream& Out, const TRect& R) {
  return Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

// The damage a single operation should report: one area, or none for TRect{}.
inline std::vector<TRect> DamageOf(const TRect& Area) {
  if (Area.IsEmpty()) return {};
  return {Area};
}

// A test parameter's name made of its description.
inline std::string CaseName(const char* Description) {
  std::string Name;
  for (const char* P = Description; *P; ++P)
    Name += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
  return Name;
}
