/*
 * Checks reference counting in TInterfacedObject as driven through IntfPtr. Counts start at zero
 * and the last release destroys the object. References taken while constructing or destroying must
 * not free it, or free it a second time. Free is refused while references exist. The file also
 * checks QueryInterface on an interface the object lacks, that ObjPtr frees through Free so
 * BeforeDestruction runs first, and that a GUID survives a round trip through text. The destroyed
 * counter is shared, so tests that read it reset it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "rtl/Exceptions.h"
#include "rtl/InterfacedObject.h"

namespace {

// QueryInterface matches requests against IID.
struct IProbe : IInterface {
  static constexpr TGUID IID = StringToGUID("{11111111-2222-3333-4444-555555555555}");
  virtual int32_t Value() = 0;
};
struct IOther : IInterface {
  static constexpr TGUID IID = StringToGUID("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
};

int destroyed = 0;

class TProbe : public Implements<TInterfacedObject, IProbe> {
 public:
  TProbe() {
    // A reference taken and dropped while constructing must not free the object.
    IntfPtr<IProbe> self(this);
  }
  ~TProbe() override { ++destroyed; }
  int32_t Value() override { return 42; }
};

TEST(InterfacedObject, CountsFromZeroAndFreesOnLastRelease) {
  destroyed = 0;
  TProbe* probe = New<TProbe>();
  // New leaves the count at zero; only IntfPtr adds references.
  EXPECT_EQ(probe->RefCount(), 0);
  {
    IntfPtr<IProbe> a(probe);
    IntfPtr<IProbe> b = a;
    EXPECT_EQ(probe->RefCount(), 2);
    EXPECT_EQ(b->Value(), 42);
  }
  // Leaving the scope releases both references, and the second release reaches zero and destroys
  // the object once.
  EXPECT_EQ(destroyed, 1);
}

TEST(InterfacedObject, QueryAnswersOwnAndBaseInterfaceOnly) {
  IntfPtr<IProbe> probe(New<TProbe>());
  // Out is preset to a non-null value to show that a failed query clears it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(probe->QueryInterface(IOther::IID, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Query yields an empty pointer when the interface is missing, so the ASSERT stops the test
  // before dereferencing it.
  IntfPtr<IInterface> base = IntfPtr<IInterface>::Query(probe);
  ASSERT_TRUE(base);
  EXPECT_EQ(IntfPtr<IProbe>::Query(base)->Value(), 42);
}

TEST(InterfacedObject, FreeWhileReferencedRefuses) {
  TProbe* probe = New<TProbe>();
  IntfPtr<IProbe> held(probe);
  try {
    // With one reference held, Free raises and the object stays alive, as the Value call
    // afterwards shows.
    probe->Free();
    FAIL();
  } catch (const EInvalidPointer& e) {
    EXPECT_EQ(e.Message(), "Invalid pointer operation");
  }
  EXPECT_EQ(held->Value(), 42);
}

// Code run by a destructor may hand the object out and drop it again.
class TSelfReferencingProbe : public Implements<TInterfacedObject, IProbe> {
 public:
  ~TSelfReferencingProbe() override {
    IntfPtr<IProbe> self(this);
    ++destroyed;
  }
  int32_t Value() override { return 7; }
};

TEST(InterfacedObject, ReferenceTakenWhileDestroyingDoesNotFreeAgain) {
  destroyed = 0;
  // Clear drops the only reference. The destructor's own reference rises to one and falls back to
  // zero without a second destruction.
  IntfPtr<IProbe>(New<TSelfReferencingProbe>()).Clear();
  EXPECT_EQ(destroyed, 1);
}

// An owned plain object goes through the class library's protocol, which
// lets BeforeDestruction run first.
class TRecordingObject : public TObject {
 public:
  explicit TRecordingObject(std::string* log) : FLog(log) {}
  void BeforeDestruction() override { *FLog += "before "; }
  ~TRecordingObject() override { *FLog += "destroyed "; }

 private:
  std::string* FLog;
};

TEST(ObjPtr, FreesItsObjectThroughFree) {
  std::string log;
  {
    ObjPtr<TRecordingObject> owned(New<TRecordingObject>(&log));
    // Reset frees the old object through Free, which calls BeforeDestruction before the
    // destructor.
    owned.reset(New<TRecordingObject>(&log));
    EXPECT_EQ(log, "before destroyed ");
  }
  EXPECT_EQ(log, "before destroyed before destroyed ");
}

TEST(Guid, TextRoundTrip) {
  // StringToGUID is constexpr, so the GUID is parsed at compile time.
  constexpr TGUID g = StringToGUID("{3CA90BC7-7167-4A3F-8297-991883537AC0}");
  EXPECT_EQ(GUIDToString(g), "{3CA90BC7-7167-4A3F-8297-991883537AC0}");
  EXPECT_EQ(g.D4[0], 0x82);
}

}  // namespace
