// What the process's address space holds at an address: the region's state,
// its protection and, for a module's pages, the module; and the two questions
// the engine loader asks of what a library publishes. Any thread.
#pragma once

#include <cstddef>

#include "winport/Module.h"
#include "winport/WinTypes.h"

// Whether address lies in code of the module: in one of its executable pages.
bool IsModuleCode(HMODULE module, const void* address);
// Whether size bytes from address can be read and none of them is code. On
// POSIX code is what loaded modules map executable, and false also stands
// for a system that lets no read be tried.
bool IsReadableData(const void* address, size_t size);

#ifndef _WIN32

using SIZE_T = size_t;

constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD PAGE_EXECUTE = 0x10;
constexpr DWORD PAGE_EXECUTE_READ = 0x20;
constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;
constexpr DWORD PAGE_EXECUTE_WRITECOPY = 0x80;
constexpr DWORD PAGE_GUARD = 0x100;

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_FREE = 0x10000;
constexpr DWORD MEM_PRIVATE = 0x20000;
constexpr DWORD MEM_MAPPED = 0x40000;
constexpr DWORD MEM_IMAGE = 0x1000000;

struct MEMORY_BASIC_INFORMATION {
  void* BaseAddress;
  void* AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};

// The region of like pages from the page that holds address on. Pages of a
// loaded module are MEM_IMAGE with the module's handle as AllocationBase;
// other mappings are MEM_MAPPED (a file) or MEM_PRIVATE, each its own
// allocation; inaccessible pages are MEM_RESERVE, unmapped ones MEM_FREE.
// Answers the bytes filled in, 0 with ERROR_BAD_LENGTH when length is short
// of the structure, 0 with the system's error where the kernel's list of
// mappings cannot be read (a chroot without /proc).
SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);

#endif
