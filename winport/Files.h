// Files: opening with Windows share modes, reading and writing through
// handles, attributes and full path names. File names are GBK, as
// the A-calls take them; on disk they are UTF-8.
#pragma once

#include <string>

#include "winport/WinTypes.h"

#ifndef _WIN32

// A file's handle is its file descriptor.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t{-1});

union LARGE_INTEGER {
  int64_t QuadPart;
};

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// INVALID_HANDLE_VALUE with GetLastError set (ERROR_SHARING_VIOLATION when
// another open, in this process or another, conflicts with the access or share
// mode asked for). CREATE_ALWAYS creates or empties the file; it empties it
// only once the share check has passed. CREATE_NEW creates the file and fails
// with ERROR_FILE_EXISTS when the name is taken. Security, flags and template
// are accepted and ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
// Ends the file at its current position.
BOOL SetEndOfFile(HANDLE file);
// Writes what the file holds to the disk before it answers.
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);

// Copies the file's bytes to newName, creating or emptying it; with
// failIfExists an existing target is left alone and the copy fails.
// FALSE with GetLastError set on any failure.
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);

// What a name may lose, here as on Windows: a folder never goes, nor does a
// file without any write bit (read-only) or that may not be written
// (ERROR_ACCESS_DENIED), nor one that is open (ERROR_SHARING_VIOLATION: no
// open here shares deletion). A symbolic link, a FIFO and the like go
// themselves, whatever they lead to.

// Removes the file's name, as above.
BOOL DeleteFileA(LPCSTR fileName);

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// Renames a file, replacing what newFileName names, as above, except that an
// open file there is ERROR_ACCESS_DENIED. Only the replacing move is
// provided: flags without MOVEFILE_REPLACE_EXISTING are
// ERROR_INVALID_PARAMETER; other flags are ignored.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);

constexpr LONG ERROR_UNABLE_TO_MOVE_REPLACEMENT = 1176;

// Renames replacement over replaced in one step, so that the name holds
// either file whole; replaced must exist (ERROR_FILE_NOT_FOUND) and is
// refused as above. A regular file passes its permission bits (without
// set-user-ID and set-group-ID) to the file that takes its name; a link to it
// elsewhere keeps the old bytes. Nothing is flushed. Backups are not made (a
// backup name is ERROR_INVALID_PARAMETER); flags, exclude and reserved are
// ignored. Windows may fail half-way, with ERROR_UNABLE_TO_MOVE_REPLACEMENT
// when replaced is gone and replacement keeps its name; this never does.
BOOL ReplaceFileA(LPCSTR replacedFileName, LPCSTR replacementFileName, LPCSTR backupFileName, DWORD flags,
                  void* exclude, void* reserved);

// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES
// with GetLastError set when nothing is there.
DWORD GetFileAttributesA(LPCSTR fileName);

// The full path of a file name: relative names are taken against the current
// directory; "." and ".." parts and doubled delimiters are resolved as text,
// without following links. Answers the length copied, or the size needed
// (with its NUL) when the buffer is too small; 0 for an empty name.
DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart);

// The on-disk (UTF-8) name of a GBK file name.
std::string NativeFileName(LPCSTR fileName);

#endif
