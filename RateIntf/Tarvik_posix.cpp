// The library's entry on POSIX: the dynamic loader runs the constructor when
// the library is loaded and the destructor when it is unloaded or the process
// ends. At the end of the process static objects are gone by then, in this
// library and in every other: the finalizations touch no static object but
// winport's tables, which are never destroyed.
#include "RateIntf/TarvikUnits.h"

namespace {

__attribute__((constructor)) void TarvikAttach() { TarvikLoad(); }

__attribute__((destructor)) void TarvikDetach() { TarvikUnload(); }

}  // namespace
