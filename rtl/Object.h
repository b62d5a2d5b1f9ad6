// The root class. Objects are made with New<T>() so that AfterConstruction runs
// once the whole object stands, and freed with Free() so that BeforeDestruction
// may refuse. An owner holds a plain object in an ObjPtr and an interfaced one
// in an IntfPtr (rtl/Interface.h), and lets its destructor release them.
#pragma once

#include <memory>
#include <string>
#include <utility>

class TObject {
 public:
  virtual ~TObject();

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // The class name without namespaces, as Delphi's ClassName gives it.
  std::string ClassName() const;

  // BeforeDestruction, then destruction; an exception from BeforeDestruction
  // leaves the object alive.
  void Free();
};

template <class T, class... Args>
T* New(Args&&... args) {
  T* obj = new T(std::forward<Args>(args)...);
  obj->AfterConstruction();
  return obj;
}

struct TObjectFree {
  void operator()(TObject* obj) const { obj->Free(); }
};

// The owner of one plain object, which it frees with Free when it goes or
// takes another. Members are freed in the reverse of their order, so that
// order states what goes first. Not for interfaced objects: their last
// reference frees them.
template <class T>
using ObjPtr = std::unique_ptr<T, TObjectFree>;

// Frees a possibly nil object and leaves its variable nil. For unit-level
// variables that the library's load and unload set up and free, which must
// not depend on the order in which static objects are destroyed.
template <class T>
void FreeAndNil(T*& obj) {
  if (T* o = std::exchange(obj, nullptr)) o->Free();
}
