#pragma once
// The errors the platform raises; the message loop catches Exception and shows it.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
};

// A system resource (drawing context, timer, memory) could not be had.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// An operation was asked of an object that cannot perform it now.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// Memory ran out: std::bad_alloc, as the error box reports it.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

