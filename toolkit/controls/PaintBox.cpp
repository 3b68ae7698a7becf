// The paint box's window drawing context, held for one dispatch at a time.
#include "PaintBox.h"

#include "Application.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/Messages.h"

TPaintBox::TPaintBox(TComponent* Owner) : TControl(Owner) {}

void TPaintBox::RequireContext() {
  const std::uint64_t Serial = Application->DispatchSerial();
  if (ContextSerial == Serial) return;
  if (!Application->WidgetSet().GrantWindowContext(*Parent()->Window()))
    throw EOutOfResources(ErrorCreatingDeviceContext(Name(), ClassName()));
  ContextSerial = Serial;
}
