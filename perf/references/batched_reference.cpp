// The one-call references' common part: recording, room for the frames, and the batch split into calls.
#include "perf/references/batched_reference.h"

#include <algorithm>

BatchedReference::BatchedReference(RenderDriver& target, std::size_t capacity, ReferenceCallLimits limits)
    : target_(target), limits_(limits) {
    quads_.reserve(std::max<std::size_t>(capacity, 1));
}

void BatchedReference::Clear() {
    quads_.clear();
    target_.Clear();
}

void BatchedReference::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    // One step for a frame beyond the room made so far, so that the frames after it allocate nothing.
    if (quads_.size() == quads_.capacity()) quads_.reserve(2 * quads_.capacity());
    quads_.push_back(RecordedQuad{quad, colour, texture, blend});
}

void BatchedReference::Present() {
    DrawRecorded();
    target_.Present();
}

RgbaImage BatchedReference::ReadBackBuffer() {
    DrawRecorded();
    return target_.ReadBackBuffer();
}

void BatchedReference::DrawRecorded() {
    lastDrawCalls_ = 0;
    if (quads_.empty()) return;
    int blend = quads_.front().blend;
    for (const RecordedQuad& r : quads_) {
        if (r.blend != blend) {
            blend = MIXED_BLEND_MODES;
            break;
        }
    }
    if (BeginBatch(quads_, blend)) {
        std::size_t start = 0;
        while (start < quads_.size()) {
            const RecordedQuad& first = quads_[start];
            std::size_t end = start + 1;
            while (end < quads_.size() && end - start < limits_.maxQuads &&
                   quads_[end].texture == first.texture &&
                   (!limits_.oneModePerCall || quads_[end].blend == first.blend))
                ++end;
            DrawRun(ReferenceRun{std::span<const RecordedQuad>(quads_).subspan(start, end - start), start},
                    blend);
            ++lastDrawCalls_;
            start = end;
        }
        EndBatch(blend);
    }
    quads_.clear();
}
