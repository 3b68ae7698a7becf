#pragma once
// The root of the component tree: objects with a class name, and components
// with a name and an owner that destroys what it owns.

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

class TObject;
class TPropertyList;

// Handlers take the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TObject {
 public:
  virtual ~TObject() = default;
  // The dynamic class's unqualified C++ name, e.g. "TButton".
  virtual std::string ClassName() const;
};

// The unqualified name of a class, as TObject::ClassName gives it.
std::string ClassNameOf(const std::type_info& Type);

class TComponent : public TObject {
 public:
  // Owner (may be null) takes ownership and destroys this with itself.
  explicit TComponent(TComponent* Owner = nullptr);
  // Destroys the owned components in reverse creation order, then leaves the owner.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return ComponentName; }
  void SetName(const std::string& Value) { ComponentName = Value; }
  TComponent* Owner() const { return ComponentOwner; }

  std::size_t ComponentCount() const { return Owned.size(); }
  TComponent* Components(std::size_t Index) const { return Owned.at(Index); }

  // The properties a layout may set on this class (each class adds its own).
  virtual void DefineProperties(TPropertyList& List);

  // True while a layout is being read into this component: setters only store
  // their values, and Loaded applies them once every property is set.
  bool Loading() const { return IsLoading; }
  void BeginLoading() { IsLoading = true; }
  void EndLoading();

 protected:
  // Called once the layout reader has set every property.
  virtual void Loaded() {}
  // Destroys the owned components now; a class whose components need it alive
  // while they go calls this from its own destructor.
  void DestroyComponents();

 private:
  std::string ComponentName;
  TComponent* ComponentOwner = nullptr;
  std::vector<TComponent*> Owned;  // creation order
  bool IsLoading = false;
};
