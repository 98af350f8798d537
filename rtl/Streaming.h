// Stored forms: the declarative description of a root object (a form or a data module) and the
// components it owns, and the reading step that builds them from it.
//
// A description is a tree of objects, each with its class name, its object name, its property
// values in stored order and the objects stored inside it. The reading step applies it to an
// existing root object: it creates the owned components (the class registry gives a factory per
// class name), marks them loading, sets every property through its setter in stored order,
// fills collections inside one update bracket, wires events to the root's methods by name, and
// finally gives the root and every created component Loaded. A property that names a resource
// (a picture) is looked up in the bitmap resources that the caller passes. A failure of any step, a
// setter's own exception among them, ends the reading with that exception after the components
// created so far have been freed; what cannot be read at all (an unknown class, property or method,
// a value of the wrong kind) raises EReadError.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/System.h"

// The kinds of stored values besides integers, texts and Booleans.
struct TStoredIdent {  // an identifier: an enumeration value, a colour or constant by name
  std::string Name;
};
struct TStoredSet {  // a set of identifiers
  std::vector<std::string> Elements;
};
struct TStoredHandler {  // an event's handler: the name of a method of the root
  std::string Name;
};
struct TStoredItem;
struct TStoredCollection {  // the items of a collection, each with its own properties
  std::vector<TStoredItem> Items;
};

// One stored value.
class TStoredValue {
 public:
  enum class Kind : std::uint8_t { Integer, Text, Boolean, Ident, Set, Collection, Handler };

  TStoredValue(int value) : value_(std::int64_t{value}) {}  // NOLINT(google-explicit-constructor)
  TStoredValue(std::int64_t value) : value_(value) {}       // NOLINT
  TStoredValue(const char* value) : value_(std::string(value)) {}   // NOLINT
  TStoredValue(std::string value) : value_(std::move(value)) {}     // NOLINT
  TStoredValue(bool value) : value_(value) {}                       // NOLINT
  TStoredValue(TStoredIdent value) : value_(std::move(value)) {}    // NOLINT
  TStoredValue(TStoredSet value) : value_(std::move(value)) {}      // NOLINT
  TStoredValue(TStoredCollection value);                            // NOLINT
  TStoredValue(TStoredHandler value) : value_(std::move(value)) {}  // NOLINT

  Kind ValueKind() const noexcept { return static_cast<Kind>(value_.index()); }

  // Each raises EReadError "Invalid property value" for a value of another kind (and AsInteger
  // for one outside the signed 32-bit range).
  std::int32_t AsInteger() const;
  const std::string& AsText() const;
  bool AsBoolean() const;
  const std::string& AsIdent() const;
  const std::vector<std::string>& AsSet() const;
  const TStoredCollection& AsCollection() const;
  const std::string& AsHandler() const;

 private:
  std::variant<std::int64_t, std::string, bool, TStoredIdent, TStoredSet,
               std::shared_ptr<const TStoredCollection>, TStoredHandler>
      value_;
};

// A property and its value; a dotted name ("Font.Name") reaches a property of an object that
// the object holds.
struct TStoredProperty {
  std::string Name;
  TStoredValue Value;
};

struct TStoredItem {
  std::vector<TStoredProperty> Properties;
};

// A stored object: the root, or a component that the root owns. Objects stored inside a
// control become its children.
struct TStoredObject {
  std::string ClassName;
  std::string Name;
  std::vector<TStoredProperty> Properties;
  std::vector<TStoredObject> Children = {};
};

// Short names for writing descriptions.
namespace stored {
using Ident = TStoredIdent;
using Set = TStoredSet;
using Handler = TStoredHandler;
using Items = TStoredCollection;
using Item = TStoredItem;
using Object = TStoredObject;
}  // namespace stored

// An object whose properties are read, with the name of its class in the registry.
struct TStoredTarget {
  TPersistent* Object;
  std::string ClassName;
};

// How the reading step fills a collection: BeginUpdate; Clear when the stored list holds an item,
// so that the stored items replace whatever the collection held; Add once per stored item (it
// adds an item and answers it as the target of the item's properties); then EndUpdate, also when
// an item fails.
struct TStoredCollectionTarget {
  std::function<void()> BeginUpdate;
  std::function<void()> Clear;
  std::function<TStoredTarget()> Add;
  std::function<void()> EndUpdate;
};

// The target of a collection: its own update bracket, Clear and Add; `itemClass` is the name
// under which the class of its items is registered.
TStoredCollectionTarget StoredCollection(TCollection& collection, std::string itemClass);

class TReader;

// A class as stored forms know it: its parent class (whose properties it inherits), how to
// create it, its properties, and, for root classes, the fields that receive the components by
// name and the methods that events can be wired to.
class TStreamedClass {
 public:
  using Factory = std::function<TComponent*(TComponent* owner)>;
  using Setter = std::function<void(TObject& target, const TStoredValue& value, TReader& reader)>;
  using SubObject = std::function<TPersistent&(TObject& target)>;
  using Collection = std::function<TStoredCollectionTarget(TObject& target)>;
  using Adopt = std::function<void(TObject& container, TComponent& child)>;
  // Sets the field to the component (null clears it); false when the component is not of the
  // field's class.
  using FieldBinder = std::function<bool(TObject& root, TComponent* component)>;

  struct Property {
    Setter set;
    SubObject object;
    std::string objectClass;
    Collection collection;
  };
  struct Method {
    std::type_index eventType;
    std::function<std::any(TObject& root)> bind;
  };

  TStreamedClass(std::string name, std::string parent,
                 std::function<bool(const TObject&)> isInstance)
      : name_(std::move(name)), parent_(std::move(parent)), isInstance_(std::move(isInstance)) {}

  const std::string& Name() const noexcept { return name_; }
  const std::string& ParentName() const noexcept { return parent_; }
  bool IsInstance(const TObject& object) const { return isInstance_(object); }

  Factory create;
  Adopt adopt;
  std::map<std::string, Property, std::less<>> properties;
  std::map<std::string, FieldBinder, std::less<>> fields;
  std::map<std::string, Method, std::less<>> methods;

 private:
  std::string name_;
  std::string parent_;
  std::function<bool(const TObject&)> isInstance_;
};

// Raises EReadError "Invalid property value".
[[noreturn]] void RaiseInvalidPropertyValue();

// The value that a stored identifier names, through a look-up such as IdentToColor
// (bool(std::string_view, T&)).
template <typename T, typename Lookup>
T IdentValue(const TStoredValue& value, Lookup lookup) {
  T result{};
  if (!lookup(value.AsIdent(), result)) RaiseInvalidPropertyValue();
  return result;
}

// A stored set as a set S of elements E, each element looked up by its identifier.
template <typename S, typename E, typename Lookup>
S SetValue(const TStoredValue& value, Lookup lookup) {
  S result;
  for (const std::string& element : value.AsSet()) {
    E item{};
    if (!lookup(element, item)) RaiseInvalidPropertyValue();
    result.Include(item);
  }
  return result;
}

// A stored value as the parameter type V of a setter: a text (std::string, std::string_view), a
// Boolean, or an integer, which must lie in the range of V (EReadError "Invalid property value"
// otherwise).
template <typename V>
V StoredValueAs(const TStoredValue& value) {
  if constexpr (std::is_same_v<V, bool>) {
    return value.AsBoolean();
  } else if constexpr (std::is_integral_v<V>) {
    const std::int32_t number = value.AsInteger();
    if (!std::in_range<V>(number)) RaiseInvalidPropertyValue();
    return static_cast<V>(number);
  } else {
    static_assert(std::is_constructible_v<V, const std::string&>, "a setter of a text");
    return V(value.AsText());
  }
}

namespace streaming_detail {
template <typename T>
T& Cast(TObject& object, const char* className) {
  auto* typed = dynamic_cast<T*>(&object);
  if (typed == nullptr) {
    throw EReadError(Format("The object is not of the class %s", {className}));
  }
  return *typed;
}
}  // namespace streaming_detail

// Registers the stored properties of a class T.
template <typename T>
class TClassBuilder {
 public:
  explicit TClassBuilder(TStreamedClass& entry) : entry_(entry) {}

  // A property set through a setter of T (or of a class T derives from) with the stored value
  // as the setter's parameter type takes it (StoredValueAs): a text, a Boolean, or an integer
  // in the range of its type.
  template <typename C, typename A, bool NoExcept>
  TClassBuilder& Property(std::string name, void (C::*setter)(A) noexcept(NoExcept)) {
    static_assert(std::is_base_of_v<C, T>);
    return Property(std::move(name), [setter](T& object, const TStoredValue& value) {
      (object.*setter)(StoredValueAs<std::remove_cvref_t<A>>(value));
    });
  }

  // A property set through a setter with the value that `convert` makes of the stored one.
  template <typename C, typename A, bool NoExcept, typename R>
  TClassBuilder& Property(std::string name, void (C::*setter)(A) noexcept(NoExcept),
                          R (*convert)(const TStoredValue&)) {
    static_assert(std::is_base_of_v<C, T>);
    return Property(std::move(name), [setter, convert](T& object, const TStoredValue& value) {
      (object.*setter)(convert(value));
    });
  }

  // A property of an enumeration E, stored as the identifier that `lookup` knows, or of a set of
  // elements E, stored as a set of such identifiers; an identifier that `lookup` does not know
  // raises EReadError "Invalid property value".
  template <typename C, typename A, bool NoExcept, typename E>
  TClassBuilder& Property(std::string name, void (C::*setter)(A) noexcept(NoExcept),
                          bool (*lookup)(std::string_view, E&)) {
    static_assert(std::is_base_of_v<C, T>);
    return Property(std::move(name), [setter, lookup](T& object, const TStoredValue& value) {
      using V = std::remove_cvref_t<A>;
      if constexpr (std::is_same_v<V, E>) {
        (object.*setter)(IdentValue<E>(value, lookup));
      } else {
        (object.*setter)(SetValue<V, E>(value, lookup));
      }
    });
  }

  // A property set from its stored value by a function of its own, for what no setter takes.
  TClassBuilder& Property(std::string name, std::function<void(T&, const TStoredValue&)> set) {
    const char* cls = entry_.Name().c_str();
    entry_.properties[std::move(name)].set =
        [set = std::move(set), cls](TObject& target, const TStoredValue& value, TReader&) {
          set(streaming_detail::Cast<T>(target, cls), value);
        };
    return *this;
  }

  // The same for a property that needs what the reading was given (the bitmap resources).
  TClassBuilder& Property(std::string name,
                          std::function<void(T&, const TStoredValue&, TReader&)> set) {
    const char* cls = entry_.Name().c_str();
    entry_.properties[std::move(name)].set =
        [set = std::move(set), cls](TObject& target, const TStoredValue& value, TReader& reader) {
          set(streaming_detail::Cast<T>(target, cls), value, reader);
        };
    return *this;
  }

  // An object that T holds, whose own properties are stored as "name.property".
  TClassBuilder& Object(std::string name, std::string className,
                        std::function<TPersistent&(T&)> get) {
    const char* cls = entry_.Name().c_str();
    auto& property = entry_.properties[std::move(name)];
    property.objectClass = std::move(className);
    property.object = [get = std::move(get), cls](TObject& target) -> TPersistent& {
      return get(streaming_detail::Cast<T>(target, cls));
    };
    return *this;
  }

  // A collection, stored as a list of items.
  TClassBuilder& Collection(std::string name, std::function<TStoredCollectionTarget(T&)> get) {
    const char* cls = entry_.Name().c_str();
    entry_.properties[std::move(name)].collection = [get = std::move(get), cls](TObject& target) {
      return get(streaming_detail::Cast<T>(target, cls));
    };
    return *this;
  }

  // An event: a std::function member, wired to the root's method that the stored value names.
  template <typename E>
  TClassBuilder& Event(std::string name, E T::*member);

  // A field of the root class, set to the component stored under its name.
  template <typename C>
  TClassBuilder& Field(std::string name, C* T::*member) {
    const char* cls = entry_.Name().c_str();
    entry_.fields[std::move(name)] = [member, cls](TObject& root, TComponent* component) {
      C* typed = nullptr;
      if (component != nullptr) {
        typed = dynamic_cast<C*>(component);
        if (typed == nullptr) return false;
      }
      streaming_detail::Cast<T>(root, cls).*member = typed;
      return true;
    };
    return *this;
  }

  // A method of the root class that events of the matching type can be wired to.
  template <typename... Args>
  TClassBuilder& Method(std::string name, void (T::*method)(Args...)) {
    using Handler = std::function<void(Args...)>;
    const char* cls = entry_.Name().c_str();
    entry_.methods.insert_or_assign(
        std::move(name), TStreamedClass::Method{std::type_index(typeid(Handler)),
                                                [method, cls](TObject& root) -> std::any {
                                                  T& self = streaming_detail::Cast<T>(root, cls);
                                                  return Handler([&self, method](Args... args) {
                                                    (self.*method)(std::forward<Args>(args)...);
                                                  });
                                                }});
    return *this;
  }

  // Components stored inside an object of class T become its children this way.
  TClassBuilder& Children(std::function<void(T&, TComponent&)> adopt) {
    const char* cls = entry_.Name().c_str();
    entry_.adopt = [adopt = std::move(adopt), cls](TObject& container, TComponent& child) {
      adopt(streaming_detail::Cast<T>(container, cls), child);
    };
    return *this;
  }

 private:
  TStreamedClass& entry_;
};

// The classes that stored forms may name. A registry can extend others: a class is looked up in
// it first, then in each base in order.
class TClassRegistry {
 public:
  explicit TClassRegistry(const TClassRegistry* base = nullptr) {
    if (base != nullptr) bases_.push_back(base);
  }
  explicit TClassRegistry(std::initializer_list<const TClassRegistry*> bases) : bases_(bases) {}

  // Registers T under `name`, deriving from the registered class `parent` (empty for none).
  // Components with a constructor taking their owner get a factory.
  template <typename T>
  TClassBuilder<T> Add(std::string name, std::string parent) {
    auto entry = std::make_unique<TStreamedClass>(
        name, std::move(parent),
        [](const TObject& object) { return dynamic_cast<const T*>(&object) != nullptr; });
    if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TComponent*>) {
      entry->create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    }
    TStreamedClass& stored = *entry;
    classes_.insert_or_assign(std::move(name), std::move(entry));
    return TClassBuilder<T>(stored);
  }

  // The class of that name, or null.
  const TStreamedClass* Find(std::string_view name) const;

 private:
  std::vector<const TClassRegistry*> bases_;
  std::map<std::string, std::unique_ptr<TStreamedClass>, std::less<>> classes_;
};

// The component classes of the run-time layer, on which the registries of stored forms build:
// TComponent and TDataModule.
const TClassRegistry& ComponentClasses();

// The reading of one stored form into its root.
class TReader {
 public:
  // `resources`: where the resources that stored properties name are looked up; null for none.
  TReader(TComponent& root, const TClassRegistry& registry, TBitmapResources resources = nullptr);

  // Applies the description; see the top of this file.
  void Read(const TStoredObject& form);

  TBitmapResources Resources() const noexcept { return resources_; }

  // The root's method that a stored handler names, as an event of type Event. Raises
  // EReadError when the root has no method of that name or it does not fit the event.
  template <typename Event>
  Event Handler(const TStoredValue& value) {
    const TStreamedClass::Method& method = FindMethod(value.AsHandler());
    if (method.eventType != std::type_index(typeid(Event))) {
      throw EReadError(Format("Method %s does not fit the event", {value.AsHandler()}));
    }
    return std::any_cast<Event>(method.bind(root_));
  }

 private:
  void ReadObject(TComponent& container, const TStreamedClass& containerClass,
                  const TStoredObject& object);
  void ReadProperties(TObject& target, const TStreamedClass& cls, const std::string& objectName,
                      const std::vector<TStoredProperty>& properties);
  void SetProperty(TObject& target, const TStreamedClass& cls, std::string_view name,
                   const TStoredValue& value);
  void FillCollection(const TStreamedClass::Collection& access, TObject& target,
                      const TStoredCollection& items);
  const TStreamedClass::Property* FindProperty(const TStreamedClass& cls,
                                               std::string_view name) const;
  const TStreamedClass::Method& FindMethod(const std::string& name) const;
  const TStreamedClass& FindClass(std::string_view name) const;
  const TStreamedClass* ParentOf(const TStreamedClass& cls) const;
  void Unwind() noexcept;

  TComponent& root_;
  const TClassRegistry& registry_;
  TBitmapResources resources_;
  const TStreamedClass* rootClass_ = nullptr;
  std::vector<TComponent*> created_;
  std::vector<const TStreamedClass::FieldBinder*> boundFields_;
};

template <typename T>
template <typename E>
TClassBuilder<T>& TClassBuilder<T>::Event(std::string name, E T::*member) {
  const char* cls = entry_.Name().c_str();
  entry_.properties[std::move(name)].set = [member, cls](TObject& target, const TStoredValue& value,
                                                         TReader& reader) {
    streaming_detail::Cast<T>(target, cls).*member = reader.Handler<E>(value);
  };
  return *this;
}

// Reads a stored form into its root object; `resources` as for TReader.
void ReadStoredForm(TComponent& root, const TStoredObject& form, const TClassRegistry& registry,
                    TBitmapResources resources = nullptr);
