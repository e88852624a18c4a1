// The COM pointer's one promise: every reference it is given is released exactly once, whatever it is
// moved to, reset to or handed out for. A counting stand-in plays the interface.
#include <gtest/gtest.h>

#include <utility>

#include "platform/win32/com_ptr.h"

namespace {

struct CountedObject {
    int references = 1;  // the one a creating call hands out
    unsigned long Release() { return static_cast<unsigned long>(--references); }
};

TEST(ComPtr, ReleasesTheReferenceItHoldsOnce) {
    CountedObject a, b;
    {
        ComPtr<CountedObject> held(&a);
        EXPECT_EQ(held.Get(), &a);
        EXPECT_TRUE(held);
        EXPECT_EQ(a.references, 1);
    }
    EXPECT_EQ(a.references, 0);

    a.references = 1;
    {
        ComPtr<CountedObject> held(&a);
        held.Reset(&b);  // a goes, b stays
        EXPECT_EQ(a.references, 0);
        EXPECT_EQ(b.references, 1);
        held.Reset();
        EXPECT_EQ(b.references, 0);
        EXPECT_FALSE(held);
        held.Reset();  // nothing held: nothing released
    }
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(b.references, 0);
}

TEST(ComPtr, AMoveHandsTheReferenceOver) {
    CountedObject a, b;
    {
        ComPtr<CountedObject> first(&a);
        ComPtr<CountedObject> second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), &a);
        ComPtr<CountedObject> third(&b);
        third = std::move(second);  // b goes, a moves on
        EXPECT_EQ(b.references, 0);
        EXPECT_EQ(a.references, 1);
        EXPECT_EQ(third.Get(), &a);
        ComPtr<CountedObject>& same = third;
        third = std::move(same);  // onto itself: still held once
        EXPECT_EQ(a.references, 1);
    }
    EXPECT_EQ(a.references, 0);
}

TEST(ComPtr, PutReleasesWhatIsHeldAndTakesTheNewReference) {
    CountedObject a, b;
    ComPtr<CountedObject> held(&a);
    CountedObject** slot = held.Put();
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(*slot, nullptr);
    *slot = &b;  // what a creating call does
    EXPECT_EQ(held.Get(), &b);
    held.Reset();
    EXPECT_EQ(b.references, 0);
}

}  // namespace
