// The interfaces the Tarvik library hands to its host: the catalogue of the
// installed rate libraries (IRateBQs, from GetTarviks in Tarvik.h), one
// catalogue entry (IRateBQ) and the reader of one library (IRateBQDBReader).
//
// References. Every object handed out is a counted reference of the caller's,
// stored in the caller's variable (the trailing out argument), which releases
// what it held before; the last release frees the object. Entries hold no
// reference to their catalogue and readers none to their entry, so they may
// be released in any order.
//
// Threads. The library starts no thread and takes no lock. Each object is for
// one thread at a time: callers on several threads serialise their calls to
// it. The counts of the catalogue, entries and readers change atomically, so
// references to them may be taken and dropped on any thread. Requests of two
// readers share nothing that changes, so two readers may serve requests on
// two threads at once; opening goes through the process-wide engine loader,
// so calls of OpenReader must not overlap. A template model and all reached
// through it follow the engine library's rule (KivEngineIntf.h): with the
// engine built here, one thread at a time together with the reader that
// loaded them, the reader's release included.
//
// Lifetimes. The engine library, once loaded, stays loaded until the Tarvik
// library unloads. Everything the library hands out runs its code or the
// engine's: before unloading the library, release every interface taken from
// it (catalogues, entries, readers, models and what they lead to) and let go
// of every exception caught from it, together with any std::exception_ptr
// that holds one; one kept past that point calls into unloaded code. An
// exception may outlive the object that raised it.
//
// Failures raise exceptions of the class library's Exception family (Tarvik.h
// lists them), or std::bad_alloc when memory runs out, save where a call says
// otherwise. A call that raises hands nothing back: its out argument keeps
// what it held, unless the call says it clears it first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KivEngineIntf.h"
#include "rtl/Interface.h"

// A reader over one installed rate library: its models, its two index files
// read whole into hash indexes when it opens, and its two data files of
// blocks, all held open with writes denied to others until it goes. One
// request at a time: callers on several threads serialise their calls, since
// requests share the reader's buffer, file positions and rate model.
//
// A request (LoadBy...) empties the eight tables of the rate model's data set
// "UserBQItemDB", loads every bill block its keys lead to, each once however
// often it is reached, with the block's specifications, work scopes, norms,
// lines and conversion rows, then every resource those lines use, and sets
// Result to what the model makes of the data set (IKivModel::MakeResult: with
// the engine built here, a JSON document in UTF-8). Keys that no index holds
// add nothing and raise nothing; an empty list gives empty tables. A block
// whose data does not unzip raises Exception "Password Error", whatever the
// cause: no password set, a wrong one, no archive at all, data that fails its
// check (a damaged byte), even memory running out while it is unzipped. Only
// a damaged archive structure and a record that does not decode raise errors
// of their own; two blocks with one bill key, or a line whose resource
// "Resource.idx" lacks, raise EAssertionFailed. A request that fails hands no
// result back (Result keeps what it held, also when the model fails to make
// it) and leaves in the tables what it appended before; the reader stays
// usable.
struct IRateBQDBReader : IInterface {
  static constexpr TGUID IID = StringToGUID("{463B6F46-0DA2-48F7-9F63-1CCF2EF6BFAE}");
  // Each code trimmed of blanks and control characters; one of 9 bytes is
  // looked up among the index's first codes, any other among its second
  // codes, without regard to ASCII case. A code gives every block that
  // carries it, the one latest in the index file first.
  virtual void LoadByCodes(const std::vector<std::string>& Codes, std::string& Result) = 0;  // 3
  // A bill key gives the block of the last index record that carries it.
  virtual void LoadByBQKeys(const std::vector<int32_t>& BQKeys, std::string& Result) = 0;  // 4
  // A group key gives every block of the group, the one latest in the index
  // file first.
  virtual void LoadByGroupKeys(const std::vector<int32_t>& GroupKeys, std::string& Result) = 0;  // 5
  // The model of the folder's "Templ_BQ.Kiv", a new reference on each call,
  // or nil when the folder has none. It stays usable after the reader goes.
  virtual void TemplateModel(IntfPtr<IKivModel>& Result) = 0;  // 6
  // Tests the password on the first bill block without storing it. A wrong
  // password, a damaged first block or none at all answer false; nothing
  // raises.
  virtual bool CheckPassword(const std::string& Password) = 0;  // 7
  // Stores the password that every later request opens blocks with; tests
  // nothing. Empty until set.
  virtual void SetPassword(const std::string& Password) = 0;  // 8
};

// One installed rate library, as the catalogue listed it: its own copy of
// the library's registry values, so it outlives the catalogue. For one
// thread at a time; its count changes atomically.
struct IRateBQ : IInterface {
  static constexpr TGUID IID = StringToGUID("{319A9D0D-09F1-4C32-9325-F7BF4400D94C}");
  virtual void GetRegionName(std::string& Result) = 0;  // 3
  virtual void GetLibType(std::string& Result) = 0;     // 4
  virtual void GetPeriodName(std::string& Result) = 0;  // 5
  virtual void GetPathName(std::string& Result) = 0;    // 6
  virtual int32_t GetRegionID() = 0;                    // 7
  virtual int32_t GetBQID() = 0;                        // 8
  virtual int32_t GetPeriodID() = 0;                    // 9
  // Region, period and library type, joined without a separator.
  virtual void GetCaption(std::string& Result) = 0;  // 10
  // A new reader over the library's folder on every call; readers are never
  // shared. Opening creates the folder and its rate model "RateBQ.Kiv" (a copy
  // of the template beside the library) when they are missing; a folder made
  // or a template copied stays when a later step fails. Failures: the folder
  // or the template copy cannot be made (Exception), the engine library is
  // missing or does not start (EKivEngine), the engine refuses a model, an
  // index or data file is missing or open for writing elsewhere (EFOpenError),
  // an index repeats a resource id or a block offset, or is damaged
  // (Exception), an index file is larger than one block of memory can hold
  // (std::bad_alloc).
  virtual void OpenReader(IntfPtr<IRateBQDBReader>& Result) = 0;  // 11
};

// The rate libraries installed when the catalogue was made: GetTarviks reads
// the registry then and never again. Keys the host may not open list nothing
// and raise nothing. Strings are GBK, as the registry gives them. For one
// thread at a time; its count changes atomically.
struct IRateBQs : IInterface {
  static constexpr TGUID IID = StringToGUID("{3CA90BC7-7167-4A3F-8297-991883537AC0}");
  virtual int32_t Count() = 0;  // 3
  // A new entry on every call. Clears Result first; nil at or past the end;
  // a negative index raises EStringListError "List index out of bounds (%d)".
  virtual void Items(int32_t Index, IntfPtr<IRateBQ>& Result) = 0;  // 4
  // A new entry for the first library with that id, or nil. Ids may repeat:
  // Items reaches every library.
  virtual void ItemByBQID(int32_t BQID, IntfPtr<IRateBQ>& Result) = 0;  // 5
};
