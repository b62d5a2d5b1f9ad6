// What a host builds against to use the Tarvik library: its one export, the
// interfaces it hands out (RateIntfs.h, with the rules on threads, lifetimes
// and failures) and the exception classes it raises. A host loads
// libTarvik.so at run time (Tarvik.dll on Windows), looks GetTarviks up by
// name, and links the class library rtl, which holds Exception, so that it
// catches what the library raises by class.
#pragma once

#include "RateIntf/RateIntfs.h"
// Exception and the class library's family (stream, file, list, registry,
// assertion errors...), EKivException with its code, EKivEngine, and
// EZipFileException.
#include "archive/ZipFileException.h"
#include "platform/KivException.h"
#include "rtl/Exceptions.h"

// Stores a new catalogue of the installed rate libraries in `Result` (which
// must hold nil or a valid reference), releasing what it held. Every call
// reads the registry again. When the catalogue cannot be made the exception
// reaches the caller and `Result` is left as it was.
extern "C" void GetTarviks(IntfPtr<IRateBQs>& Result);

using TGetTarviks = void (*)(IntfPtr<IRateBQs>& Result);
inline constexpr const char* GetTarviksName = "GetTarviks";
#ifdef _WIN32
inline constexpr const char* TarvikLibraryFile = "Tarvik.dll";
#else
inline constexpr const char* TarvikLibraryFile = "libTarvik.so";
#endif
