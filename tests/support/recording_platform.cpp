/*
 * Turns platform calls into a log, per-kind counts, a running digest and virtual time. Most
 * methods only pass their arguments to Note, which updates all four; ImagesCollide repeats those
 * steps itself because its placements do not fit Note's parameters. Images and report streams
 * share one handle table, and streams really write to disk while images are only remembered paths.
 */
#include "tests/support/recording_platform.h"

#include <algorithm>

// Takes at most seven args, the size of the array, as std::copy checks no bounds. Unused slots
// stay zero, so an expected call built here compares equal to a recorded one.
PlatformCall Call(CallKind kind, std::initializer_list<double> args, std::string text) {
    PlatformCall call{kind, {}, std::move(text), {}, {}};
    std::copy(args.begin(), args.end(), call.args.begin());
    return call;
}

// Xor comes before the multiply, which wraps modulo 2^64; each byte therefore affects all later
// steps and order matters.
void RecordingPlatform::Digest(const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        callDigest ^= static_cast<const unsigned char*>(bytes)[i];
        callDigest *= 1099511628211ull;
    }
}

void RecordingPlatform::Digest(const PlatformCall& call) {
    Digest(&call.kind, sizeof call.kind);
    Digest(call.args.data(), sizeof call.args);
    const std::size_t length = call.text.size();
    Digest(&length, sizeof length);
    Digest(call.text.data(), length);
    for (const ImagePlacement* placement : {&call.first, &call.second}) {
        Digest(&placement->image, sizeof placement->image);
        Digest(&placement->frame, sizeof placement->frame);
        const float at[] = {placement->at.x, placement->at.y, placement->at.rotation, placement->at.scaleX,
                            placement->at.scaleY};
        Digest(at, sizeof at);
    }
}

void RecordingPlatform::Note(CallKind kind, std::initializer_list<double> args, std::string_view text) {
    counts[static_cast<int>(kind)] += 1;
    nowMicros_ += costMicros[static_cast<int>(kind)];
    PlatformCall call = Call(kind, args, std::string(text));
    // Must precede the move below, which may empty the text.
    Digest(call);
    if (recordCalls) calls.push_back(std::move(call));
}

void RecordingPlatform::SetGraphicsDriver(GraphicsDriver driver, int flags) {
    Note(CallKind::SetGraphicsDriver, {static_cast<double>(driver), static_cast<double>(flags)});
}

void RecordingPlatform::OpenGraphics(int width, int height, int depth, int hertz, int flags) {
    Note(CallKind::OpenGraphics,
         {double(width), double(height), double(depth), double(hertz), double(flags)});
}

Handle RecordingPlatform::LoadImageFile(const char* path, int flags) {
    Note(CallKind::LoadImageFile, {double(flags)}, path);
    return handles_.Add(std::make_unique<FakeImage>(FakeImage{path}));
}

void RecordingPlatform::Cls() {
    Note(CallKind::Cls);
}
void RecordingPlatform::Flip(int sync) {
    Note(CallKind::Flip, {double(sync)});
}
void RecordingPlatform::SetScale(float x, float y) {
    Note(CallKind::SetScale, {x, y});
}
void RecordingPlatform::SetRotation(float degrees) {
    Note(CallKind::SetRotation, {degrees});
}
void RecordingPlatform::SetColor(int red, int green, int blue) {
    Note(CallKind::SetColor, {double(red), double(green), double(blue)});
}
void RecordingPlatform::SetBlend(int mode) {
    Note(CallKind::SetBlend, {double(mode)});
}

void RecordingPlatform::DrawImage(Handle image, float x, float y, int frame) {
    // The result is unused; the lookup comes first so that a throw from it would leave the call
    // unrecorded.
    handles_.Get<FakeImage>(image);
    Note(CallKind::DrawImage, {double(image), x, y, double(frame)});
}

void RecordingPlatform::DrawString(std::string_view text, float x, float y) {
    Note(CallKind::DrawString, {x, y}, text);
}

// Eight pixels for each byte from 32 to 127 and none for others: "Hi\n" gives 16.
int RecordingPlatform::StringWidth(std::string_view text) {
    Note(CallKind::StringWidth, {}, text);
    return 8 * static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
               const auto code = static_cast<unsigned char>(c);
               return code >= 32 && code <= 127;
           }));
}

bool RecordingPlatform::ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) {
    handles_.Get<FakeImage>(first.image);
    handles_.Get<FakeImage>(second.image);
    counts[static_cast<int>(CallKind::ImagesCollide)] += 1;
    nowMicros_ += costMicros[static_cast<int>(CallKind::ImagesCollide)];
    PlatformCall call = Call(CallKind::ImagesCollide);
    call.first = first;
    call.second = second;
    Digest(call);
    if (recordCalls) calls.push_back(std::move(call));
    // No collision is ever reported, whatever the placements.
    return false;
}

std::int32_t RecordingPlatform::Millisecs() {
    // Noted first, so the reading includes its own cost. At 1500 microseconds a call, two readings
    // in a row from zero give 1 and then 3, as the fraction is kept in nowMicros_.
    Note(CallKind::Millisecs);
    return static_cast<std::int32_t>(clockStartMs + static_cast<std::uint32_t>(nowMicros_ / 1000));
}

bool RecordingPlatform::KeyDown(int key) {
    Note(CallKind::KeyDown, {double(key)});
    // Polls of other keys advance the number too, so the script's index counts all KeyDown calls.
    const std::int64_t poll = polls_++;
    return key == KEY_ESCAPE && escapeScript && escapeScript(poll);
}

std::int32_t RecordingPlatform::Rand(std::int32_t lo, std::int32_t hi) {
    // Drawn before noting, so the result enters the log and the digest.
    const std::int32_t value = random.Range(lo, hi);
    Note(CallKind::Rand, {double(lo), double(hi), double(value)});
    return value;
}

Handle RecordingPlatform::OpenWriteStream(const char* path) {
    Note(CallKind::OpenWriteStream, {}, path);
    // Only the bare path was noted, so the digest does not depend on streamFolder.
    const std::string full = streamFolder.empty() ? std::string(path) : streamFolder + "/" + path;
    return handles_.Add(std::make_unique<TStream>(full));
}

void RecordingPlatform::WriteLine(Handle stream, std::string_view line) {
    Note(CallKind::WriteLine, {double(stream)}, line);
    handles_.Get<TStream>(stream).WriteLine(line);
}

// Closes the stream but leaves its entry in handles_.
void RecordingPlatform::Close(Handle stream) {
    Note(CallKind::Close, {double(stream)});
    handles_.Get<TStream>(stream).Close();
}
