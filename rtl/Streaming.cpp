/*
 * Applies a stored object tree to a live root, one component at a time. Read checks the root's
 * class, then ReadObject recurses through the children; each object's values go through
 * ReadProperties to SetProperty, which calls itself for dotted names and hands item lists to
 * FillCollection, which comes back to SetProperty for each item. Property, field, method and
 * adoption look-ups start at one class and climb by ParentOf. The reader records the components it
 * made and the fields it bound, and Unwind uses both lists to undo a failed reading. Loaded calls
 * wait until the whole tree is built.
 */
#include "rtl/Streaming.h"

#include <limits>

#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

void RaiseInvalidPropertyValue() {
  throw EReadError("Invalid property value");
}

namespace {

[[noreturn]] void InvalidValue() {
  RaiseInvalidPropertyValue();
}

// The match is by exact variant alternative, with no conversion: the integer 1 is refused where a
// Boolean or a text is asked for. The reference points into the stored value and lives no longer
// than it does.
template <typename T, typename V>
const T& Get(const V& value) {
  const T* typed = std::get_if<T>(&value);
  if (typed == nullptr) InvalidValue();
  return *typed;
}

}  // namespace

// A collection holds items whose properties hold values again, so the variant keeps a pointer to
// break that recursion. Copies of the value share one constant collection.
TStoredValue::TStoredValue(TStoredCollection value)
    : value_(std::make_shared<const TStoredCollection>(std::move(value))) {}

std::int32_t TStoredValue::AsInteger() const {
  std::int64_t value = Get<std::int64_t>(value_);
  // Checked before the cast, so 2147483648 raises instead of wrapping to -2147483648.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    InvalidValue();
  }
  return static_cast<std::int32_t>(value);
}

const std::string& TStoredValue::AsText() const {
  return Get<std::string>(value_);
}

bool TStoredValue::AsBoolean() const {
  return Get<bool>(value_);
}

const std::string& TStoredValue::AsIdent() const {
  return Get<TStoredIdent>(value_).Name;
}

const std::vector<std::string>& TStoredValue::AsSet() const {
  return Get<TStoredSet>(value_).Elements;
}

const TStoredCollection& TStoredValue::AsCollection() const {
  return *Get<std::shared_ptr<const TStoredCollection>>(value_);
}

const std::string& TStoredValue::AsHandler() const {
  return Get<TStoredHandler>(value_).Name;
}

// The registry's own entry hides one of the same name in a base. Bases are searched depth first,
// and the first hit wins.
const TStreamedClass* TClassRegistry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  if (it != classes_.end()) return it->second.get();
  for (const TClassRegistry* base : bases_) {
    if (const TStreamedClass* found = base->Find(name)) return found;
  }
  return nullptr;
}

const TClassRegistry& ComponentClasses() {
  static const TClassRegistry registry = [] {
    TClassRegistry r;
    r.Add<TComponent>("TComponent", "");
    r.Add<TDataModule>("TDataModule", "TComponent");
    return r;
  }();
  return registry;
}

TReader::TReader(TComponent& root, const TClassRegistry& registry, TBitmapResources resources)
    : root_(root), registry_(registry), resources_(resources) {}

void TReader::Read(const TStoredObject& form) {
  // Must come first: field binding and FindMethod start from rootClass_. A failure here or in the
  // class check leaves the root untouched, as the guard is not yet set.
  rootClass_ = &FindClass(form.ClassName);
  if (!rootClass_->IsInstance(root_)) {
    throw EReadError(Format("The stored form %s is not of the class of its root", {form.Name}));
  }
  root_.SetLoading(true);
  // Covers everything below, the Loaded calls included, so an exception from any of them also
  // frees the components made.
  const scope_fail unwind([this] { Unwind(); });
  root_.SetName(form.Name);
  ReadProperties(root_, *rootClass_, form.Name, form.Properties);
  for (const TStoredObject& child : form.Children) ReadObject(root_, *rootClass_, child);
  root_.Loaded();
  // Creation order puts a container before the components stored inside it.
  for (TComponent* component : created_) component->Loaded();
}

void TReader::ReadObject(TComponent& container, const TStreamedClass& containerClass,
                         const TStoredObject& object) {
  const TStreamedClass& cls = FindClass(object.ClassName);
  if (!cls.create) {
    throw EReadError(
        Format("Error reading %s: the class %s cannot be created", {object.Name, cls.Name()}));
  }
  // Names are compared without regard to case against everything the root already owns, including
  // components that were there before the reading. Unnamed objects skip the test and may repeat.
  for (int i = 0; i < root_.ComponentCount(); ++i) {
    if (!object.Name.empty() && SameText(root_.Components(i)->Name(), object.Name)) {
      throw EReadError(Format("A component named %s already exists", {object.Name}));
    }
  }
  // Whom a component stored here goes to: the container's class decides; the root takes any.
  const TStreamedClass::Adopt* adopt = nullptr;
  // The nearest class with an adopt function wins, so a derived class can replace its parent's way
  // of taking children.
  for (const TStreamedClass* c = &containerClass; c != nullptr && adopt == nullptr;
       c = ParentOf(*c)) {
    if (c->adopt) adopt = &c->adopt;
  }
  if (adopt == nullptr && &container != &root_) {
    throw EReadError(
        Format("Error reading %s: %s cannot hold components", {object.Name, container.Name()}));
  }

  // The root owns the component at any nesting depth; the container only adopts it. It is recorded
  // at once so that Unwind can free it if a later step throws.
  TComponent* component = cls.create(&root_);
  created_.push_back(component);
  component->SetLoading(true);
  component->SetName(object.Name);

  // The most derived root class that has a field of this name gets the component; having no such
  // field is no error. Unlike the duplicate test, this look-up is case-sensitive.
  for (const TStreamedClass* c = rootClass_; c != nullptr; c = ParentOf(*c)) {
    auto field = c->fields.find(object.Name);
    if (field == c->fields.end()) continue;
    // Recorded before the call, so the field is cleared on failure even if the binder itself
    // throws.
    boundFields_.push_back(&field->second);
    if (!field->second(root_, component)) {
      throw EReadError(
          Format("Error reading %s: the field %s is of another class", {object.Name, object.Name}));
    }
    break;
  }

  // Adoption comes before the properties, so setters run with the component already in its
  // container.
  if (adopt != nullptr) (*adopt)(container, *component);
  ReadProperties(*component, cls, object.Name, object.Properties);
  for (const TStoredObject& child : object.Children) ReadObject(*component, cls, child);
}

void TReader::ReadProperties(TObject& target, const TStreamedClass& cls,
                             const std::string& objectName,
                             const std::vector<TStoredProperty>& properties) {
  for (const TStoredProperty& property : properties) {
    try {
      SetProperty(target, cls, property.Name, property.Value);
    } catch (const EReadError& failure) {
      // Only EReadError gains the object and property name; other exceptions from a setter pass
      // through unchanged.
      throw EReadError(
          Format("Error reading %s.%s: %s", {objectName, property.Name, failure.Message()}));
    }
  }
}

// For "Font.Name", the head "Font" yields the inner object, and the call repeats with "Name"
// against that object's registered class. Without a dot, the head is the whole name.
void TReader::SetProperty(TObject& target, const TStreamedClass& cls, std::string_view name,
                          const TStoredValue& value) {
  std::size_t dot = name.find('.');
  std::string_view head = name.substr(0, dot);
  const TStreamedClass::Property* property = FindProperty(cls, head);
  if (property == nullptr) throw EReadError(Format("Property %s does not exist", {head}));

  if (dot != std::string_view::npos) {
    if (!property->object) throw EReadError(Format("Property %s does not exist", {name}));
    TPersistent& inner = property->object(target);
    SetProperty(inner, FindClass(property->objectClass), name.substr(dot + 1), value);
  } else if (value.ValueKind() == TStoredValue::Kind::Collection && property->collection) {
    FillCollection(property->collection, target, value.AsCollection());
  } else if (property->set) {
    property->set(target, value, *this);
  } else {
    InvalidValue();
  }
}

void TReader::FillCollection(const TStreamedClass::Collection& access, TObject& target,
                             const TStoredCollection& items) {
  TStoredCollectionTarget collection = access(target);
  collection.BeginUpdate();
  {
    // A failed item closes the bracket all the same; its failure is the one reported.
    const scope_fail endUpdate([&] { collection.EndUpdate(); });
    if (!items.Items.empty()) collection.Clear();
    int index = 0;
    for (const TStoredItem& item : items.Items) {
      TStoredTarget added = collection.Add();
      if (added.Object == nullptr) throw EReadError("The collection gave no item");
      const TStreamedClass& itemClass = FindClass(added.ClassName);
      if (!itemClass.IsInstance(*added.Object)) {
        throw EReadError(Format("The item is not of the class %s", {added.ClassName}));
      }
      try {
        for (const TStoredProperty& property : item.Properties) {
          SetProperty(*added.Object, itemClass, property.Name, property.Value);
        }
      } catch (const EReadError& failure) {
        // The index counts from zero, so a failure in the third item reads "item 2: ...".
        throw EReadError(Format("item %d: %s", {index, failure.Message()}));
      }
      ++index;
    }
  }
  // Outside the guarded block, so an exception from this EndUpdate does not make the guard call it
  // a second time.
  collection.EndUpdate();
}

// The nearest entry is taken whole: a derived class that registers the name again hides the
// parent's setter, object and collection together.
const TStreamedClass::Property* TReader::FindProperty(const TStreamedClass& cls,
                                                      std::string_view name) const {
  for (const TStreamedClass* c = &cls; c != nullptr; c = ParentOf(*c)) {
    auto it = c->properties.find(name);
    if (it != c->properties.end()) return &it->second;
  }
  return nullptr;
}

const TStreamedClass::Method& TReader::FindMethod(const std::string& name) const {
  for (const TStreamedClass* c = rootClass_; c != nullptr; c = ParentOf(*c)) {
    auto it = c->methods.find(name);
    if (it != c->methods.end()) return it->second;
  }
  throw EReadError(Format("Method %s not found", {name}));
}

const TStreamedClass& TReader::FindClass(std::string_view name) const {
  const TStreamedClass* cls = registry_.Find(name);
  if (cls == nullptr) throw EReadError(Format("Class %s not found", {name}));
  return *cls;
}

// An empty parent name ends a climb; a parent name that is not registered raises EReadError in the
// middle of one.
const TStreamedClass* TReader::ParentOf(const TStreamedClass& cls) const {
  return cls.ParentName().empty() ? nullptr : &FindClass(cls.ParentName());
}

void TReader::Unwind() noexcept {
  // Fields are cleared while the components still exist, so the root keeps no pointer to a freed
  // one. An exception leaving this noexcept method would end the program, hence DropFailure around
  // each binder.
  for (const TStreamedClass::FieldBinder* field : boundFields_) {
    DropFailure([&] { (*field)(root_, nullptr); });
  }
  // The last made first: children go before the controls that hold them.
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) delete *it;
  created_.clear();
  root_.SetLoading(false);
}

// The functions hold the collection by reference, so it must outlive the returned target.
TStoredCollectionTarget StoredCollection(TCollection& collection, std::string itemClass) {
  return TStoredCollectionTarget{[&collection] { collection.BeginUpdate(); },
                                 [&collection] { collection.Clear(); },
                                 [&collection, itemClass = std::move(itemClass)] {
                                   return TStoredTarget{collection.Add(), itemClass};
                                 },
                                 [&collection] { collection.EndUpdate(); }};
}

void ReadStoredForm(TComponent& root, const TStoredObject& form, const TClassRegistry& registry,
                    TBitmapResources resources) {
  // A fresh reader for each form matters, since created_ is not emptied after a successful
  // reading.
  TReader(root, registry, resources).Read(form);
}
