// Process-wide state of the platform layer. It is made on first use and never
// destroyed: a library that the process never freed is finalized as the
// process ends, after the C++ run time has destroyed static objects, and its
// finalization still calls in here.
#pragma once

// The process's one T. T is a type of the calling file's own (in an anonymous
// namespace), so that no two tables share an instance. Whichever thread asks
// first makes it, once; using it from several threads is T's affair: a T
// that they share brings its own lock, or is guarded by one.
template <class T>
T& ProcessWide() {
  static T* const state = new T();
  return *state;
}
