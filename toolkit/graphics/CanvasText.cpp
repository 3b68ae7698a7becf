// Placeholder: text is drawn once the font engine lands.
#include "Canvas.h"

void TCanvas::TextOut(std::int32_t, std::int32_t, const std::string&) {}
TSize TCanvas::TextExtent(const std::string&) { return {}; }
