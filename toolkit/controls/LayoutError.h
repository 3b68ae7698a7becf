#pragma once
// A start-up error in a layout resource, naming the resource and the line.

#include <string>

#include "toolkit/base/Exceptions.h"

class ELayoutError : public Exception {
 public:
  // The message reads "<Resource>:<Line>: <What>".
  ELayoutError(const std::string& Resource, int Line, const std::string& What)
      : Exception(Resource + ":" + std::to_string(Line) + ": " + What) {}
};
