// Applying a parsed layout to a form and the components it creates.
#include "LayoutReader.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ComponentClasses.h"
#include "Control.h"
#include "Form.h"
#include "LayoutParser.h"
#include "PropertyList.h"
#include "Publisher.h"

namespace {

// Fills a form from a layout in a fixed order. The text is parsed first, so a syntax error leaves
// the form untouched; then the form publishes its fields and handlers, and its own properties are
// set. Each child object is next checked, created, named, stored in its field and given its
// properties. The applier does the property step for form and children alike, matching the written
// value to the property's kind. Loading ends last, for the children before the form.
class TApplier {
 public:
  TApplier(const TLayoutResource& Resource, TForm& Form, const TPublisher& Published)
      : Resource(Resource), Form(Form), Published(Published) {}

  [[noreturn]] void Fail(int Line, const std::string& What) const {
    throw ELayoutError(Resource.FileName, Line, What);
  }

  void Apply(TComponent& Component, const TLayoutProperty& P) {
    TPropertyList List;
    // The table is built anew for each property and stays alive until Apply returns, which keeps
    // Def valid.
    Component.DefineProperties(List);
    const std::string Owner = "'" + Component.Name() + "' (" + Component.ClassName() + ")";
    const TPropertyList::TProperty* Def = List.Find(P.Name);
    if (!Def) Fail(P.Line, "unknown property '" + P.Name + "' of " + Owner);
    const TLayoutValue& V = P.Value;
    // BadValue always throws, so the code after a failed check can rely on the value being good.
    const auto BadValue = [&](const std::string& Expected) { FailValue(P, Owner, "expected " + Expected); };
    using TKind = TPropertyList::TKind;
    using TValueKind = TLayoutValue::TKind;
    try {
      switch (Def->Kind) {
        case TKind::Integer:
          if (V.Kind != TValueKind::Integer) BadValue("an integer");
          // The setter made by TPropertyList::Integer narrows to 32 bits without a check, so
          // 2147483648 has to be refused here or it would arrive as -2147483648.
          if (V.Integer < std::numeric_limits<std::int32_t>::min() ||
              V.Integer > std::numeric_limits<std::int32_t>::max())
            BadValue("a 32-bit integer");
          Def->SetNumber(V.Integer);
          return;
        case TKind::String:
          if (V.Kind != TValueKind::String) BadValue("a quoted string");
          Def->SetString(V.Text);
          return;
        case TKind::Boolean:
          if (V.Kind != TValueKind::Identifier || (V.Text != "True" && V.Text != "False"))
            BadValue("True or False");
          Def->SetNumber(V.Text == "True");
          return;
        case TKind::Color:
          if (V.Kind == TValueKind::Integer) {
            if (V.Integer < 0 || V.Integer > 0x00FFFFFF) BadValue("a colour 0x00BBGGRR or a colour name");
            Def->SetNumber(V.Integer);
            return;
          }
          if (TColor Named = 0; V.Kind == TValueKind::Identifier && IdentToColor(V.Text, Named))
            return Def->SetNumber(Named);
          BadValue("a colour 0x00BBGGRR or a colour name");
          return;
        // Names gathers the choices for the message while searching: with values a and b, an
        // unmatched word reports "expected a or b". A match returns before the list is complete.
        case TKind::Enum: {
          std::string Names;
          for (const auto& [Name, Value] : Def->EnumValues) {
            if (V.Kind == TValueKind::Identifier && V.Text == Name) return Def->SetNumber(Value);
            Names += (Names.empty() ? "" : " or ") + Name;
          }
          BadValue(Names);
          return;
        }
        // The handler is looked up among the form's published methods, whichever component has the
        // event.
        case TKind::Event: {
          if (V.Kind != TValueKind::Identifier) BadValue("a handler name");
          const TPublisher::TMethod* M = Published.FindMethod(V.Text);
          if (!M)
            Fail(P.Line, "unknown handler '" + V.Text + "' for property '" + P.Name + "' of " + Owner + ": " +
                             Form.ClassName() + " publishes no such method");
          Def->SetEvent(M->Handler);
          return;
        }
      }
    } catch (const ELayoutError&) {
      // ELayoutError is itself an Exception, so this clause must come first; otherwise a message
      // that already has its position would be wrapped a second time.
      throw;
    } catch (const Exception& E) {
      // A setter's own refusal gains the line and the spelling here: Interval = -5 on a timer ends
      // in "Invalid timer interval -5".
      FailValue(P, Owner, E.Message());
    }
  }

  [[noreturn]] void FailValue(const TLayoutProperty& P, const std::string& Owner, const std::string& Why) const {
    Fail(P.Line, "bad value " + P.Value.Spelling + " for property '" + P.Name + "' of " + Owner + ": " + Why);
  }

 private:
  const TLayoutResource& Resource;
  TForm& Form;
  const TPublisher& Published;
};

}  // namespace

void TLayoutReader::Read(TForm& Form, const TLayoutResource& Resource) {
  const TLayoutObject Root = ParseLayout(Resource);
  TPublisher Published(Form);
  Form.Publish(Published);
  TApplier Applier(Resource, Form, Published);

  // A layout for another class is refused before the form's name or properties change.
  if (Root.ClassName != Form.ClassName())
    Applier.Fail(Root.Line, "the layout describes a " + Root.ClassName + ", but it is read into a " +
                                Form.ClassName());
  Form.SetName(Root.Name);
  // Loading mode lets setters just record values; a timer, for one, does not arm until it ends, so
  // the order of properties in the layout does not matter to it.
  Form.BeginLoading();
  for (const TLayoutProperty& P : Root.Properties) Applier.Apply(Form, P);

  std::vector<TComponent*> Created;
  std::map<std::string, int> Lines;  // component name, line of its object
  for (const TLayoutObject& Child : Root.Children) {
    // The tree may be deeper in syntax, but just one level below the form is accepted. The error
    // points at the first nested object.
    if (!Child.Children.empty())
      Applier.Fail(Child.Children.front().Line,
                   "'" + Child.Name + "' (" + Child.ClassName + ") cannot hold other components");
    // Class, field and duplicate name are checked before the factory runs, so an object failing
    // these checks creates no component.
    const TComponentFactory Factory = FindComponentClass(Child.ClassName);
    if (!Factory) Applier.Fail(Child.Line, "unknown component class '" + Child.ClassName + "'");
    const TPublisher::TField* Field = Published.FindField(Child.Name);
    if (!Field)
      Applier.Fail(Child.Line, "unknown field '" + Child.Name + "': " + Form.ClassName() +
                                   " publishes no such field");
    if (const auto Seen = Lines.find(Child.Name); Seen != Lines.end())
      Applier.Fail(Child.Line,
                   "duplicate component name '" + Child.Name + "' (first on line " + std::to_string(Seen->second) + ")");
    Lines[Child.Name] = Child.Line;

    TComponent* Component = Factory(&Form);  // owned by the form from here on
    Component->SetName(Child.Name);
    Component->BeginLoading();
    Created.push_back(Component);
    // A type mismatch shows only now, because Assign tests the created object with a dynamic cast
    // and leaves the field as it was on failure.
    if (!Field->Assign(Component))
      Applier.Fail(Child.Line, "field '" + Child.Name + "' of " + Form.ClassName() + " holds a " + Field->ClassName +
                                   ", but the layout makes a " + Child.ClassName);
    if (auto* Control = dynamic_cast<TControl*>(Component)) Control->SetParent(&Form);
    for (const TLayoutProperty& P : Child.Properties) Applier.Apply(*Component, P);
  }
  // The reverse check: a published field without an object in the layout would otherwise keep
  // whatever it held before, and handlers could use it.
  for (const TPublisher::TField& F : Published.PublishedFields())
    if (!Lines.count(F.Name))
      Applier.Fail(Root.Line, "no component for the field '" + F.Name + "' that " + Form.ClassName() + " publishes");

  // Runs in layout order once all checks have passed. If one component throws here, those after it
  // and the form stay in loading mode.
  for (TComponent* C : Created) C->EndLoading();
  Form.EndLoading();
}
