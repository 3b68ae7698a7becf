#pragma once
// Reads a layout into a form: creates the components by class name, sets their
// properties, binds events to the handlers the form publishes by name and
// stores the components in the form's published fields.

#include "LayoutError.h"
#include "LayoutResource.h"

class TForm;

class TLayoutReader {
 public:
  // Throws ELayoutError ("<file>:<line>: ...") for bad syntax, an unknown
  // class, property, value, field or handler, a field of another type, a
  // duplicate name, or a published field the layout leaves without a component.
  // Properties take effect once all are read; an error that raises then (e.g.
  // EOutOfResources from a timer) propagates as it is. On any error the
  // components made so far stay owned by Form.
  static void Read(TForm& Form, const TLayoutResource& Resource);
};
