// The table of built-in layouts, filled before main runs.
#include "LayoutRegistry.h"

#include <vector>

#include "toolkit/graphics/Exceptions.h"

namespace {
// Collects layouts in one shared table and looks them up by form class or file name. Registration
// accepts duplicates without complaint; a clash surfaces only when that form class is looked up.
struct TEntry {
  std::string FormClass;
  TLayoutResource Resource;
};
// Built on first use, so registrations from other files' initialisers find it.
std::vector<TEntry>& Entries() {
  static std::vector<TEntry> Table;
  return Table;
}
}  // namespace

void RegisterLayout(const char* FormClass, const char* FileName, const char* Text, std::size_t Length) {
  // The explicit length keeps any zero bytes in the text.
  Entries().push_back({FormClass, {FileName, std::string(Text, Length)}});
}

const TLayoutResource& FindLayout(const std::string& FormClass) {
  const TLayoutResource* Found = nullptr;
  // The scan goes on after a match, since a second one is an error.
  for (const TEntry& E : Entries()) {
    if (E.FormClass != FormClass) continue;
    if (Found)
      throw EInvalidOperation("Two layout resources for the form class " + FormClass + ": " + Found->FileName +
                              " and " + E.Resource.FileName);
    Found = &E.Resource;
  }
  if (!Found)
    throw EInvalidOperation("No layout resource for the form class " + FormClass +
                            " (build one in with sky_add_layout)");
  return *Found;
}

// Unlike FindLayout, this takes the first match and reports absence with null.
const TLayoutResource* FindLayoutFile(const std::string& FileName) {
  for (const TEntry& E : Entries())
    if (E.Resource.FileName == FileName) return &E.Resource;
  return nullptr;
}
