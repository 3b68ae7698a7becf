// Messages of the platform's errors that carry arguments.
#include "Messages.h"

std::string ErrorCreatingDeviceContext(const std::string& Name, const std::string& ClassName) {
  return "Error creating device context for " + Name + "." + ClassName;
}
