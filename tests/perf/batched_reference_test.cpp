// The one-call references' common part over a stand-in API and a stand-in target driver: which quads
// go to each call, the calls counted, the batch drawn at Present and before a read-back, the target
// doing the clearing, presenting and reading back, and frames that allocate nothing once room is made.
#include "perf/references/batched_reference.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/allocation_count.h"

namespace {

// The real driver's part: what it was asked to do, in counts (a log would allocate).
class StandInTarget final : public RenderDriver {
public:
    // Hands out 0, 1, 2 and so on, which lets a test see that the index the reference returns is
    // the target's own.
    int CreateTexture(const RgbaImage&) override { return textures++; }
    void Clear() override { ++clears; }
    void Present() override {
        ++presents;
        // The count is read inside Present because a check after the frame could not tell whether
        // the batch was drawn before or after presenting. It stays -1 when no reference is
        // attached.
        callsAtPresent = reference != nullptr ? reference->LastDrawCalls() : -1;
    }
    void DrawQuad(int, const ScreenQuad&, Rgb8, int) override { ++quadsDrawn; }
    RgbaImage ReadBackBuffer() override {
        ++readBacks;
        RgbaImage image;
        // An arbitrary mark by which a test recognises that the image came from the target.
        image.width = 7;
        return image;
    }
    RendererInfo Describe() const override {
        RendererInfo info;
        info.renderer = "stand-in";
        return info;
    }
    void ResetDeviceState() override { ++stateResets; }

    // Not owned, and set after construction, since the reference needs the target to exist first.
    // Tests that ignore callsAtPresent leave it null.
    const BatchedReference* reference = nullptr;
    int textures = 0, clears = 0, presents = 0, quadsDrawn = 0, readBacks = 0, stateResets = 0,
        callsAtPresent = -1;
};

// One call of the stand-in API: the quads it covers, by their place in the frame.
struct Call {
    // Here batchBlend is the value handed to the whole batch, not the mode of the quads in this
    // call.
    std::size_t first, count;
    int batchBlend;
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so a failed comparison of call lists
// shows the fields.
void PrintTo(const Call& call, std::ostream* out) {
    *out << "{first " << call.first << ", " << call.count << " quads, batch blend " << call.batchBlend << "}";
}

class StandInReference final : public BatchedReference {
public:
    // With the defaults, a frame of up to 1000 quads is split by texture alone; the run tests pass
    // tighter limits.
    StandInReference(RenderDriver& target, std::size_t capacity, bool oneModePerCall = false,
                     std::size_t maxQuads = 1000)
        : BatchedReference(target, capacity,
                           ReferenceCallLimits{.oneModePerCall = oneModePerCall, .maxQuads = maxQuads}) {
        // Room is made up front because the allocation tests count allocations made by this class
        // too. Three frames of 100 quads add 300 entries to drawnX, which fits in 1000 without
        // growing.
        calls.reserve(1000);
        drawnX.reserve(1000);
    }
    using BatchedReference::Capacity;

    // Both logs run on from frame to frame and are never emptied, so a test with several frames
    // sees the calls of all of them.
    std::vector<Call> calls;
    std::vector<float> drawnX;  // each drawn quad's first corner, in the order the calls drew them
    int batches = 0, ended = 0;
    bool targetHasArea = true;

private:
    // Keeps the batch's size and blend so that DrawRun and EndBatch can be checked against them.
    // Returning false makes the base drop the batch, and neither of the two is called.
    bool BeginBatch(std::span<const RecordedQuad> quads, int blend) override {
        ++batches;
        batchQuads_ = quads.size();
        batchBlend_ = blend;
        return targetHasArea;
    }
    void DrawRun(const ReferenceRun& run, int blend) override {
        EXPECT_EQ(blend, batchBlend_);
        // A run's first quad is counted from the start of the batch. In a frame of 5 with at most
        // 2 quads a call, the last run starts at 4 and holds 1, which just reaches 5.
        EXPECT_LE(run.first + run.quads.size(), batchQuads_);
        calls.push_back(Call{run.first, run.quads.size(), blend});
        // The values are copied out at once, so the log does not depend on the span after this
        // call.
        for (const RecordedQuad& r : run.quads) drawnX.push_back(r.quad.corner[0].x);
    }
    void EndBatch(int blend) override {
        EXPECT_EQ(blend, batchBlend_);
        ++ended;
    }

    std::size_t batchQuads_ = 0;
    int batchBlend_ = 0;
};

// A quad told apart from the others by its first corner's x: its place in the frame.
ScreenQuad QuadNumber(std::size_t n) {
    // The braces zero the remaining fields. A float holds whole numbers exactly up to 2^24, so the
    // tests may compare these places with ==.
    ScreenQuad quad{};
    quad.corner[0].x = static_cast<float>(n);
    return quad;
}

struct Sprite {
    int texture, blend;
};

// One whole frame in the order the reference expects: Clear, the quads, Present. The colour is the
// same throughout because no test looks at it.
void DrawFrame(BatchedReference& reference, const std::vector<Sprite>& sprites) {
    reference.Clear();
    for (std::size_t i = 0; i < sprites.size(); ++i)
        reference.DrawQuad(sprites[i].texture, QuadNumber(i), Rgb8{1, 2, 3}, sprites[i].blend);
    reference.Present();
}

// Mask, add and multiply, the modes the workload mixes.
constexpr int M = BLEND_MASK, A = BLEND_ADD, X = BLEND_MULTIPLY;
// The batch blend of a frame that holds more than one mode, passed even to calls whose own quads
// share a single mode.
constexpr int MIXED_MODES = MIXED_BLEND_MODES;

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. The last field lists the expected calls.
struct RunCase {
    const char* name;
    std::vector<Sprite> sprites;
    bool oneModePerCall;
    std::size_t maxQuads;
    std::vector<Call> calls;
};

void PrintTo(const RunCase& frame, std::ostream* out) {
    *out << frame.name;
}

class ReferenceRuns : public testing::TestWithParam<RunCase> {};

TEST_P(ReferenceRuns, EachCallCoversTheQuadsItMay) {
    const RunCase& c = GetParam();
    StandInTarget target;
    // Room for 16 quads is more than the longest frame in the table, so growth plays no part here.
    StandInReference reference(target, 16, c.oneModePerCall, c.maxQuads);
    target.reference = &reference;
    DrawFrame(reference, c.sprites);

    EXPECT_EQ(reference.calls, c.calls);
    EXPECT_EQ(target.callsAtPresent, static_cast<int>(c.calls.size()));
    EXPECT_EQ(reference.LastDrawCalls(), static_cast<int>(c.calls.size()));
    // Blending depends on draw order, so each quad must come out once and in its recorded place.
    // This also shows that each run's span really holds the quads that its start and count claim.
    std::vector<float> inOrder;
    for (std::size_t i = 0; i < c.sprites.size(); ++i) inOrder.push_back(static_cast<float>(i));
    EXPECT_EQ(reference.drawnX, inOrder);
    // The batch is opened and closed once, however many calls it is split into.
    EXPECT_EQ(reference.ended, 1);
    EXPECT_EQ(target.quadsDrawn, 0);  // the target draws none of the reference's quads
}

// Runs are contiguous: texture 0 coming back after texture 1 starts a new call, since regrouping
// would change the draw order. In the last case, quads 0 and 1 fill a call of two, 2 stands alone
// because the mode changes at 3, 3 because the texture changes at 4, and 4 because the mode
// changes again at 5.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReferenceRuns,
    testing::Values(
        RunCase{"one_mode_one_texture", {{0, A}, {0, A}, {0, A}}, false, 1000, {{0, 3, A}}},
        RunCase{
            "mixed_modes_in_one_call", {{0, A}, {0, X}, {0, X}, {0, A}}, false, 1000, {{0, 4, MIXED_MODES}}},
        RunCase{"a_call_per_run_of_one_mode",
                {{0, A}, {0, A}, {0, X}, {0, A}},
                true,
                1000,
                {{0, 2, MIXED_MODES}, {2, 1, MIXED_MODES}, {3, 1, MIXED_MODES}}},
        RunCase{"one_mode_per_call_and_a_frame_of_one_mode", {{0, M}, {0, M}}, true, 1000, {{0, 2, M}}},
        RunCase{"a_call_per_run_of_one_texture",
                {{0, M}, {0, M}, {1, M}, {1, M}, {0, M}},
                false,
                1000,
                {{0, 2, M}, {2, 2, M}, {4, 1, M}}},
        RunCase{"at_most_max_quads_a_call",
                {{0, A}, {0, A}, {0, A}, {0, A}, {0, A}},
                false,
                2,
                {{0, 2, A}, {2, 2, A}, {4, 1, A}}},
        RunCase{"texture_mode_and_size_together",
                {{0, A}, {0, A}, {0, A}, {0, X}, {1, X}, {1, A}},
                true,
                2,
                {{0, 2, MIXED_MODES},
                 {2, 1, MIXED_MODES},
                 {3, 1, MIXED_MODES},
                 {4, 1, MIXED_MODES},
                 {5, 1, MIXED_MODES}}}),
    [](const testing::TestParamInfo<RunCase>& frame) { return std::string(frame.param.name); });

TEST(BatchedReference, TheTargetClearsPresentsReadsBackAndNamesTheRenderer) {
    StandInTarget target;
    StandInReference reference(target, 16);
    EXPECT_EQ(reference.CreateTexture(RgbaImage{}), 0);
    EXPECT_EQ(reference.CreateTexture(RgbaImage{}), 1);
    EXPECT_EQ(target.textures, 2);
    EXPECT_EQ(reference.Describe().renderer, "stand-in");

    DrawFrame(reference, {{0, A}, {0, A}});
    EXPECT_EQ(target.clears, 1);
    EXPECT_EQ(target.presents, 1);
    EXPECT_EQ(reference.batches, 1);
}

TEST(BatchedReference, AReadBackDrawsTheBatchFirstAndThePresentAfterItDrawsNothingMore) {
    StandInTarget target;
    StandInReference reference(target, 16);
    reference.Clear();
    reference.DrawQuad(0, QuadNumber(0), Rgb8{}, A);
    reference.DrawQuad(0, QuadNumber(1), Rgb8{}, A);
    // Until something draws the batch, the quads exist only in the recording, so the read-back has
    // to draw them for the image to show them.
    EXPECT_EQ(reference.ReadBackBuffer().width, 7);
    EXPECT_EQ(target.readBacks, 1);
    EXPECT_EQ(reference.calls, (std::vector<Call>{{0, 2, A}}));
    EXPECT_EQ(reference.LastDrawCalls(), 1);

    reference.Present();
    EXPECT_EQ(target.presents, 1);
    EXPECT_EQ(reference.batches, 1);
    // The count describes the latest flush, and Present had nothing left to draw. A caller that
    // wants the batch's count must take it before presenting.
    EXPECT_EQ(reference.LastDrawCalls(), 0);
}

TEST(BatchedReference, ClearForgetsTheQuadsRecordedBeforeIt) {
    StandInTarget target;
    StandInReference reference(target, 16);
    // Had this quad survived the Clear, the frame would show two quads with the mixed blend, and 5
    // would appear in drawnX.
    reference.DrawQuad(0, QuadNumber(5), Rgb8{}, A);
    DrawFrame(reference, {{0, X}});
    EXPECT_EQ(reference.calls, (std::vector<Call>{{0, 1, X}}));
    EXPECT_EQ(reference.drawnX, (std::vector<float>{0}));
}

TEST(BatchedReference, AFrameWithoutQuadsIsPresentedWithoutABatch) {
    StandInTarget target;
    StandInReference reference(target, 16);
    DrawFrame(reference, {});
    // BeginBatch is not called at all, so an implementation never receives an empty span.
    EXPECT_EQ(reference.batches, 0);
    EXPECT_EQ(target.presents, 1);
    EXPECT_EQ(reference.LastDrawCalls(), 0);
}

TEST(BatchedReference, ABatchWithNothingToDrawIntoIsDropped) {
    StandInTarget target;
    StandInReference reference(target, 16);
    // Makes BeginBatch return false. The two quads are lost, but the target must still present.
    reference.targetHasArea = false;
    DrawFrame(reference, {{0, A}, {0, A}});
    EXPECT_TRUE(reference.calls.empty());
    EXPECT_EQ(reference.ended, 0);
    EXPECT_EQ(reference.LastDrawCalls(), 0);
    EXPECT_EQ(target.presents, 1);

    reference.targetHasArea = true;
    DrawFrame(reference, {{0, X}});
    // The dropped quads must not leak into the next frame, which would then hold three quads of
    // mixed modes.
    EXPECT_EQ(reference.calls, (std::vector<Call>{{0, 1, X}}));
}

TEST(BatchedReference, FramesWithinTheRoomMadeAllocateNothing) {
    StandInTarget target;
    StandInReference reference(target, 100);
    std::vector<Sprite> mixed(100, Sprite{0, A});
    // Quads 0, 3 and so on up to 99 multiply, 34 of the 100, so the batch takes the mixed path.
    for (std::size_t i = 0; i < mixed.size(); i += 3) mixed[i].blend = X;

    // Taken after the list and the reference are built, so only the frames themselves are counted.
    const std::size_t before = AllocationCount();
    // Several frames are needed: storage given back at the end of one would show as an allocation
    // in the next.
    for (int frame = 0; frame < 3; ++frame) {
        reference.Clear();
        for (std::size_t i = 0; i < mixed.size(); ++i)
            reference.DrawQuad(mixed[i].texture, QuadNumber(i), Rgb8{}, mixed[i].blend);
        reference.Present();
    }
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_EQ(reference.batches, 3);
}

TEST(BatchedReference, AFrameBeyondTheRoomGrowsItOnceAndKeepsIt) {
    StandInTarget target;
    StandInReference reference(target, 4);
    std::vector<Sprite> sprites(10, Sprite{0, A});
    const std::size_t beforeGrowing = AllocationCount();
    DrawFrame(reference, sprites);
    EXPECT_GT(AllocationCount(), beforeGrowing);
    // Going from room for 4 to 10 quads must not split the frame or lose what was recorded before
    // the growth.
    EXPECT_EQ(reference.calls, (std::vector<Call>{{0, 10, A}}));
    EXPECT_EQ(reference.drawnX, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_GE(reference.Capacity(), 10u);

    const std::size_t room = reference.Capacity();
    const std::size_t before = AllocationCount();
    reference.Clear();
    for (std::size_t i = 0; i < room; ++i) reference.DrawQuad(0, QuadNumber(i), Rgb8{}, A);
    reference.Present();
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_EQ(reference.Capacity(), room);
}

}  // namespace
