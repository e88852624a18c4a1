// WebGPU driver: each frame is one command encoder drawing into a target texture of the driver's own,
// copied to the canvas's current texture at Present and submitted; at most two frames in flight,
// judged by onSubmittedWorkDone. One draw per DrawQuad, an instance of six vertices whose corners,
// map to texels, colour and coverage are the quad's entry in the frame's instance array, uploaded
// with one writeBuffer before the submit. The fragment shader decides which pixel centres the quad
// covers (quad_coverage.h), not the rasteriser. One pipeline per blend mode (WebGPU
// has no dual-source blending everywhere, and none on SwiftShader). Every wait on the device yields
// to the browser (browser_page.h), so the program must run under -sASYNCIFY. A lost device or an
// error the device reports ends the run from the next call. Device times per frame through
// timestamp-query where the adapter has it. Leaves out: depth, mipmaps.
#include "platform/webgpu/webgpu_driver.h"

#include <webgpu/webgpu.h>

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend_table.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/quad_coverage.h"
#include "platform/gfx2d/texel_map.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/web/browser_page.h"

// From webgpu_bindings.js.
extern "C" {
WGPUTexture spritebench_webgpu_canvas_texture(WGPUSurface surface);
char* spritebench_webgpu_adapter_info(WGPUAdapter adapter, int field);
void spritebench_webgpu_expose_device(WGPUDevice device);
void spritebench_webgpu_time_next_pass(WGPUQuerySet querySet, int begin, int end);
}

namespace {

constexpr int FRAMES_IN_FLIGHT = WEB_GPU_FRAMES_IN_FLIGHT;

// No answer of the benchmark's takes this long; a device that does is treated as hung, not waited on.
constexpr double ANSWER_TIMEOUT_MS = 30000;

// Quads a frame's instance buffer holds before it first grows: 4,096 sprites at 96 bytes each.
constexpr std::uint32_t INITIAL_FRAME_QUADS = 4096;

// copyTextureToBuffer's rows start at multiples of this.
constexpr std::uint32_t COPY_ROW_ALIGNMENT = 256;

constexpr const char* SHADER_SOURCE = R"(
// Every quad is one instance of six vertices (two triangles split along its 0-2 diagonal): its
// corners in screen pixels (origin top-left, y down) turning clockwise, the strip drawn for it (those
// corners half a pixel outward), its map from screen to texels, its colour, whose fourth byte is
// unused here, and per edge whether a pixel centre exactly on it is inside (quad_coverage.h).
struct Screen { pixelsToClip : vec2<f32>, }
@group(0) @binding(0) var<uniform> screen : Screen;
@group(0) @binding(1) var image : texture_2d<f32>;

struct Corner {
  @builtin(position) position : vec4<f32>,
  @location(0) @interpolate(flat) toTexels : vec4<f32>,
  @location(1) @interpolate(flat) origin : vec2<f32>,
  @location(2) @interpolate(flat) tint : vec3<f32>,
  @location(3) @interpolate(flat) corners01 : vec4<f32>,
  @location(4) @interpolate(flat) corners23 : vec4<f32>,
  @location(5) @interpolate(flat) onEdgeInside : vec4<f32>,
}

@vertex
fn corner(@builtin(vertex_index) index : u32, @location(0) corners01 : vec4<f32>,
          @location(1) corners23 : vec4<f32>, @location(2) toTexels : vec4<f32>,
          @location(3) origin : vec2<f32>, @location(4) colour : vec4<f32>,
          @location(5) strip01 : vec4<f32>, @location(6) strip23 : vec4<f32>,
          @location(7) onEdgeInside : vec4<f32>) -> Corner {
  let strip = array<vec2<f32>, 4>(strip01.xy, strip01.zw, strip23.xy, strip23.zw);
  let order = array<u32, 6>(0u, 1u, 2u, 0u, 2u, 3u);
  var out : Corner;
  let clip = strip[order[index]] * screen.pixelsToClip - vec2<f32>(1.0, 1.0);
  out.position = vec4<f32>(clip.x, -clip.y, 0.0, 1.0);
  out.toTexels = toTexels;
  out.origin = origin;
  out.tint = colour.rgb;
  out.corners01 = corners01;
  out.corners23 = corners23;
  out.onEdgeInside = onEdgeInside;
  return out;
}

fn edge(a : vec2<f32>, b : vec2<f32>, p : vec2<f32>) -> f32 {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Whether the quad covers the pixel centre, decided here rather than by the rasteriser, which snaps
// corners to its sub-pixel grid (1/16 pixel on SwiftShader: an edge 0.01 past a centre lands on it).
fn covers(in : Corner) -> bool {
  let p = in.position.xy;
  let inside = vec4<f32>(edge(in.corners01.xy, in.corners01.zw, p), edge(in.corners01.zw, in.corners23.xy, p),
                         edge(in.corners23.xy, in.corners23.zw, p), edge(in.corners23.zw, in.corners01.xy, p));
  return all((inside > vec4<f32>(0.0)) | ((inside == vec4<f32>(0.0)) & (in.onEdgeInside > vec4<f32>(0.5))));
}

// The texel under the pixel centre (the fragment's position: screen pixels, y down), found through
// the quad's map and clamped to the image's edge: nearest sampling, without the interpolation that
// lands a centre near a texel boundary on either side of it. Its colour times the quad's, its alpha
// alone, rounded to a whole 8-bit value as every other driver's modulation is (the blender then
// rounds once more, as theirs do).
fn modulated(in : Corner) -> vec4<f32> {
  let centre = in.position.xy;
  let at = in.origin + vec2<f32>(dot(in.toTexels.xy, centre), dot(in.toTexels.zw, centre));
  let size = vec2<i32>(textureDimensions(image));
  let texel = textureLoad(image, clamp(vec2<i32>(floor(at)), vec2<i32>(0, 0), size - vec2<i32>(1, 1)), 0);
  let product = floor(texel.rgb * 255.0 + 0.5) * floor(in.tint * 255.0 + 0.5);
  return vec4<f32>(floor((product + 127.0) / 255.0) / 255.0, texel.a);
}

@fragment
fn plain(in : Corner) -> @location(0) vec4<f32> {
  if (!covers(in)) {
    discard;
  }
  return modulated(in);
}

// The mask mode: an alpha test at 128/255 (127/255 is below 0.5, 128/255 above).
@fragment
fn masked(in : Corner) -> @location(0) vec4<f32> {
  let m = modulated(in);
  if (!covers(in) || m.a < 0.5) {
    discard;
  }
  return m;
}
)";

// What the shaders read of a quad, one instance each.
struct WebGpuQuad {
    float corners[8];  // x, y of QuadCoverage's corners, turning clockwise
    TexelMap map;
    std::uint8_t r, g, b, unused;
    float strip[8];
    std::uint8_t onEdgeInside[4];  // 255 where a centre on the edge is inside, 0 where not
};
static_assert(sizeof(WebGpuQuad) == 96, "the instance layout the pipelines declare");

// The shared blend factors in WebGPU's words; the alpha channel takes each one's alpha counterpart.
constexpr BlendFactorRow<std::array<WGPUBlendFactor, 2>> WEB_GPU_BLEND_FACTORS[] = {
    {BlendFactor::Zero, {WGPUBlendFactor_Zero, WGPUBlendFactor_Zero}},
    {BlendFactor::One, {WGPUBlendFactor_One, WGPUBlendFactor_One}},
    {BlendFactor::SourceAlpha, {WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_SrcAlpha}},
    {BlendFactor::OneMinusSourceAlpha, {WGPUBlendFactor_OneMinusSrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha}},
    {BlendFactor::DestinationColour, {WGPUBlendFactor_Dst, WGPUBlendFactor_DstAlpha}},
    // No pipeline takes it: there is no dual-source state here.
    {BlendFactor::SecondSourceColour, {WGPUBlendFactor_Zero, WGPUBlendFactor_Zero}},
};
static_assert(FollowsBlendFactors(WEB_GPU_BLEND_FACTORS), "one row per BlendFactor, in enum order");

std::string TakeJsString(char* text) {
    std::string taken = text != nullptr ? text : "";
    std::free(text);
    return taken;
}

// The first line of a message from the browser: Dawn adds lines naming the calls it was validating,
// and a fault is one line.
std::string FirstLine(const char* message) {
    std::string line = message != nullptr ? message : "";
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

// What the device's asynchronous answers leave for the waits below.
struct DeviceEvents {
    bool lost = false;
    bool failed = false;
    std::string message;
};

// Where the answer of an asynchronous call lands (onSubmittedWorkDone, mapAsync). Its owner gives it
// up with Release: an answer still on its way then frees it on arrival, so that no callback ever
// writes into memory that is gone (a driver closed, or a wait left by a throw).
struct Answer {
    bool pending = false;
    int status = 0;
    bool abandoned = false;

    // Armed before the call whose callback is Arrive.
    Answer* Arm() {
        pending = true;
        status = 0;
        return this;
    }
    template <typename Status>
    static void Arrive(Status status, void* user) {
        auto* answer = static_cast<Answer*>(user);
        if (answer->abandoned) {
            delete answer;
            return;
        }
        answer->pending = false;
        answer->status = static_cast<int>(status);
    }
    struct Release {
        void operator()(Answer* answer) const {
            if (answer->pending)
                answer->abandoned = true;
            else
                delete answer;
        }
    };
};
using AnswerSlot = std::unique_ptr<Answer, Answer::Release>;

AnswerSlot NewAnswer() {
    return AnswerSlot(new Answer);
}

struct WebGpuFrame {
    WGPUBuffer vertices = nullptr;
    std::uint32_t capacityQuads = 0;
    AnswerSlot done = NewAnswer();
};

struct WebGpuTexture {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
    int width = 0;
    int height = 0;
    WGPUBindGroup bindGroup = nullptr;
};

class WebGpuDriver final : public RenderDriver {
public:
    WebGpuDriver(const char* canvasSelector, int width, int height);
    ~WebGpuDriver() override;
    WebGpuDriver(const WebGpuDriver&) = delete;
    WebGpuDriver& operator=(const WebGpuDriver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override { return info_; }
    bool StartFrameTiming() override {
        if (!frameTimer_ && timestampQueries_)
            frameTimer_ = StartFrameTimer(std::make_unique<Timestamps>(*this));
        return frameTimer_ != nullptr;
    }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }
    // Each frame's pass is new, with nothing bound: the state is set again at the next quad.
    void ResetDeviceState() override {
        if (pass_ != nullptr) BindPassState();
    }

private:
    // Each frame's timestamps: at the beginning of its first pass, and at the end of an empty pass
    // after its draws; resolved and copied into the slot's own buffer in the frame's commands, and
    // mapped after its submission, so that reading them never waits.
    class Timestamps final : public TimestampSlots {
    public:
        explicit Timestamps(WebGpuDriver& driver);
        ~Timestamps() override;
        Timestamps(const Timestamps&) = delete;
        Timestamps& operator=(const Timestamps&) = delete;
        void WriteBegin(int slot) override { driver_.passBeginQuery_ = 2 * slot; }
        void WriteEnd(int slot) override;
        Read ReadSlot(int slot, std::uint64_t& nanoseconds) override;
        // After the frame's submission: its slot's buffer is mapped, to be read when it is.
        void MapRecorded();
        WGPUQuerySet Queries() const { return queries_; }

    private:
        // Resolved timestamps land at multiples of this in the resolve buffer.
        static constexpr std::uint64_t RESOLVE_STRIDE = 256;
        enum class State { Idle, Recorded, Mapping };
        WebGpuDriver& driver_;
        WGPUQuerySet queries_ = nullptr;
        WGPUBuffer resolved_ = nullptr;
        std::array<WGPUBuffer, SLOT_COUNT> read_{};
        std::array<State, SLOT_COUNT> state_{};
        std::array<AnswerSlot, SLOT_COUNT> mapped_;
    };

    // Yields to the browser until `done` says so, throwing when the device is lost or failed meanwhile.
    template <typename Done>
    void WaitFor(Done done, const char* what);
    void CheckDevice() const;
    void RequestAdapterAndDevice();
    void CreatePipelines();
    void OpenFrame(bool clear);
    void BeginPass(bool clear);
    void EndPass();
    void BindPassState();
    // Uploads the frame's quads so far into its buffer.
    void UploadVertices();
    void Submit();
    WebGpuFrame& Frame() { return frames_[frameIndex_ % FRAMES_IN_FLIGHT]; }
    void BeginTimedEmptyPass(int endQuery);

    int width_;
    int height_;
    DeviceEvents events_;
    WGPUAdapter adapter_ = nullptr;
    WGPUDevice device_ = nullptr;
    WGPUQueue queue_ = nullptr;
    WGPUSurface surface_ = nullptr;
    WGPUSwapChain swapChain_ = nullptr;
    WGPUTextureFormat format_ = WGPUTextureFormat_BGRA8Unorm;
    // The frames are drawn here and copied to the canvas: drawing into the canvas's texture itself
    // costs SwiftShader about three times as much a frame.
    WGPUTexture target_ = nullptr;
    WGPUTextureView targetView_ = nullptr;
    WGPUBuffer screen_ = nullptr;
    WGPUBuffer readBack_ = nullptr;
    WGPUBindGroupLayout bindLayout_ = nullptr;
    WGPUPipelineLayout pipelineLayout_ = nullptr;
    // Indexed by blend mode; index 0 (the dual-source state) stays empty.
    std::array<WGPURenderPipeline, BLEND_STATE_COUNT> pipelines_{};
    DrawStateFilter filter_{false};
    std::array<WebGpuFrame, FRAMES_IN_FLIGHT> frames_{};
    std::vector<WebGpuTexture> textures_;
    int maxTextureSide_ = 0;
    RendererInfo info_;

    // The frame being recorded: its encoder, and its pass into the target while one is open.
    std::uint64_t frameIndex_ = 0;
    WGPUCommandEncoder encoder_ = nullptr;
    WGPURenderPassEncoder pass_ = nullptr;
    // The frame's vertices not yet uploaded, and where they start in its buffer.
    std::vector<WebGpuQuad> quads_;
    std::uint32_t uploadedQuads_ = 0;
    // The device has timestamp-query; the query the frame's first pass begins with, or -1.
    bool timestampQueries_ = false;
    int passBeginQuery_ = -1;
    // Null until a traced run asks for device times.
    std::unique_ptr<FrameTimer> frameTimer_;
    Timestamps* timestamps_ = nullptr;
};

WebGpuDriver::Timestamps::Timestamps(WebGpuDriver& driver) : driver_(driver) {
    WGPUQuerySetDescriptor queries{};
    queries.type = WGPUQueryType_Timestamp;
    queries.count = 2 * SLOT_COUNT;
    queries_ = wgpuDeviceCreateQuerySet(driver_.device_, &queries);
    WGPUBufferDescriptor resolved{};
    resolved.usage = WGPUBufferUsage_QueryResolve | WGPUBufferUsage_CopySrc;
    resolved.size = RESOLVE_STRIDE * SLOT_COUNT;
    resolved_ = wgpuDeviceCreateBuffer(driver_.device_, &resolved);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        WGPUBufferDescriptor read{};
        read.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
        read.size = 16;
        read_[static_cast<std::size_t>(slot)] = wgpuDeviceCreateBuffer(driver_.device_, &read);
        mapped_[static_cast<std::size_t>(slot)] = NewAnswer();
    }
    driver_.timestamps_ = this;
}

WebGpuDriver::Timestamps::~Timestamps() {
    driver_.timestamps_ = nullptr;
    for (WGPUBuffer buffer : read_) wgpuBufferRelease(buffer);
    wgpuBufferRelease(resolved_);
    wgpuQuerySetRelease(queries_);
}

void WebGpuDriver::Timestamps::WriteEnd(int slot) {
    driver_.BeginTimedEmptyPass(2 * slot + 1);
    const auto index = static_cast<std::size_t>(slot);
    const std::uint64_t offset = RESOLVE_STRIDE * index;
    wgpuCommandEncoderResolveQuerySet(driver_.encoder_, queries_, static_cast<std::uint32_t>(2 * slot), 2,
                                      resolved_, offset);
    wgpuCommandEncoderCopyBufferToBuffer(driver_.encoder_, resolved_, offset, read_[index], 0, 16);
    state_[index] = State::Recorded;
}

void WebGpuDriver::Timestamps::MapRecorded() {
    for (std::size_t slot = 0; slot < read_.size(); ++slot) {
        if (state_[slot] != State::Recorded) continue;
        state_[slot] = State::Mapping;
        wgpuBufferMapAsync(read_[slot], WGPUMapMode_Read, 0, 16, &Answer::Arrive<WGPUBufferMapAsyncStatus>,
                           mapped_[slot]->Arm());
    }
}

TimestampSlots::Read WebGpuDriver::Timestamps::ReadSlot(int slot, std::uint64_t& nanoseconds) {
    const auto index = static_cast<std::size_t>(slot);
    if (state_[index] != State::Mapping || mapped_[index]->pending)
        return driver_.events_.lost ? Read::Lost : Read::Pending;
    state_[index] = State::Idle;
    if (mapped_[index]->status != WGPUBufferMapAsyncStatus_Success) return Read::Lost;
    std::uint64_t stamps[2] = {};
    const void* bytes = wgpuBufferGetConstMappedRange(read_[index], 0, 16);
    if (bytes != nullptr) std::memcpy(stamps, bytes, sizeof stamps);
    wgpuBufferUnmap(read_[index]);
    // Both zero: the browser wrote none (a device lost meanwhile); the end before the beginning: a
    // clock that jumped.
    if (bytes == nullptr || stamps[1] <= stamps[0]) return Read::Lost;
    nanoseconds = stamps[1] - stamps[0];
    return Read::Ready;
}

void WebGpuDriver::CheckDevice() const {
    if (events_.lost) throw PlatformError("the WebGPU device was lost: " + events_.message);
    if (events_.failed) throw PlatformError("WebGPU error: " + events_.message);
}

template <typename Done>
void WebGpuDriver::WaitFor(Done done, const char* what) {
    const double start = emscripten_get_now();
    while (!done()) {
        YieldToBrowser();
        CheckDevice();
        if (emscripten_get_now() - start > ANSWER_TIMEOUT_MS)
            throw PlatformError(std::string("WebGPU ") + what + " did not answer within 30 s");
    }
}

void WebGpuDriver::RequestAdapterAndDevice() {
    struct Request {
        bool done = false;
        int status = 0;
        void* handle = nullptr;
        std::string message;
    };
    Request adapter;
    WGPURequestAdapterOptions options{};
    options.powerPreference = WGPUPowerPreference_HighPerformance;
    // No instance: these bindings have none (wgpuCreateInstance aborts) and take a null one.
    wgpuInstanceRequestAdapter(
        nullptr, &options,
        [](WGPURequestAdapterStatus status, WGPUAdapter handle, const char* message, void* user) {
            auto* answer = static_cast<Request*>(user);
            answer->done = true;
            answer->status = status;
            answer->handle = handle;
            answer->message = FirstLine(message);
        },
        &adapter);
    WaitFor([&] { return adapter.done; }, "requestAdapter");
    if (adapter.status == WGPURequestAdapterStatus_Unavailable)
        throw PlatformError("cannot set up WebGPU: this browser offers no WebGPU adapter");
    if (adapter.status != WGPURequestAdapterStatus_Success || adapter.handle == nullptr)
        throw PlatformError("cannot set up WebGPU: requestAdapter failed: " + adapter.message);
    adapter_ = static_cast<WGPUAdapter>(adapter.handle);

    Request device;
    WGPUDeviceDescriptor descriptor{};
    const WGPUFeatureName timestamps = WGPUFeatureName_TimestampQuery;
    timestampQueries_ = wgpuAdapterHasFeature(adapter_, timestamps);
    if (timestampQueries_) {
        descriptor.requiredFeaturesCount = 1;
        descriptor.requiredFeatures = &timestamps;
    }
    wgpuAdapterRequestDevice(
        adapter_, &descriptor,
        [](WGPURequestDeviceStatus status, WGPUDevice handle, const char* message, void* user) {
            auto* answer = static_cast<Request*>(user);
            answer->done = true;
            answer->status = status;
            answer->handle = handle;
            answer->message = FirstLine(message);
        },
        &device);
    WaitFor([&] { return device.done; }, "requestDevice");
    if (device.status != WGPURequestDeviceStatus_Success || device.handle == nullptr)
        throw PlatformError("cannot create a WebGPU device: " + device.message);
    device_ = static_cast<WGPUDevice>(device.handle);
    queue_ = wgpuDeviceGetQueue(device_);
    wgpuDeviceSetDeviceLostCallback(
        device_,
        [](WGPUDeviceLostReason, const char* message, void* user) {
            auto* events = static_cast<DeviceEvents*>(user);
            if (events->lost || events->failed) return;  // the first cause is the one told
            events->lost = true;
            events->message = FirstLine(message);
            if (events->message.empty()) events->message = "no reason given";
        },
        &events_);
    wgpuDeviceSetUncapturedErrorCallback(
        device_,
        [](WGPUErrorType, const char* message, void* user) {
            auto* events = static_cast<DeviceEvents*>(user);
            if (events->lost || events->failed) return;
            events->failed = true;
            events->message = FirstLine(message);
            if (events->message.empty()) events->message = "no message";
        },
        &events_);
    spritebench_webgpu_expose_device(device_);
}

WebGpuDriver::WebGpuDriver(const char* canvasSelector, int width, int height)
    : width_(width), height_(height) {
    RequestAdapterAndDevice();

    info_.api = GraphicsDriverName(GraphicsDriver::WebGPU);
    info_.vendor = TakeJsString(spritebench_webgpu_adapter_info(adapter_, 0));
    const std::string architecture = TakeJsString(spritebench_webgpu_adapter_info(adapter_, 1));
    const std::string device = TakeJsString(spritebench_webgpu_adapter_info(adapter_, 2));
    const std::string description = TakeJsString(spritebench_webgpu_adapter_info(adapter_, 3));
    info_.renderer = !description.empty() ? description : !device.empty() ? device : architecture;
    // All WebGPU tells of the driver: the family of the adapter ("swiftshader", "turing", ...).
    info_.driver = architecture;
    if (TakeJsString(spritebench_webgpu_adapter_info(adapter_, 4)) == "fallback" ||
        architecture == "swiftshader")
        info_.deviceType = "CPU";

    WGPUSupportedLimits limits{};
    wgpuDeviceGetLimits(device_, &limits);
    maxTextureSide_ =
        static_cast<int>(std::min<std::uint32_t>(limits.limits.maxTextureDimension2D, 1u << 30));

    WGPUSurfaceDescriptorFromCanvasHTMLSelector canvas{};
    canvas.chain.sType = WGPUSType_SurfaceDescriptorFromCanvasHTMLSelector;
    canvas.selector = canvasSelector;
    WGPUSurfaceDescriptor surface{};
    surface.nextInChain = &canvas.chain;
    surface_ = wgpuInstanceCreateSurface(nullptr, &surface);
    if (surface_ == nullptr) throw PlatformError("the canvas has no WebGPU context");
    format_ = wgpuSurfaceGetPreferredFormat(surface_, adapter_);
    if (format_ != WGPUTextureFormat_BGRA8Unorm && format_ != WGPUTextureFormat_RGBA8Unorm)
        format_ = WGPUTextureFormat_BGRA8Unorm;
    WGPUSwapChainDescriptor chain{};
    chain.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopyDst;
    chain.format = format_;
    chain.width = static_cast<std::uint32_t>(width);
    chain.height = static_cast<std::uint32_t>(height);
    chain.presentMode = WGPUPresentMode_Fifo;
    swapChain_ = wgpuDeviceCreateSwapChain(device_, surface_, &chain);

    WGPUTextureDescriptor target{};
    target.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    target.dimension = WGPUTextureDimension_2D;
    target.size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    target.format = format_;
    target.mipLevelCount = 1;
    target.sampleCount = 1;
    target_ = wgpuDeviceCreateTexture(device_, &target);
    targetView_ = wgpuTextureCreateView(target_, nullptr);

    const float pixelsToClip[4] = {2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), 0, 0};
    WGPUBufferDescriptor screen{};
    screen.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
    screen.size = sizeof pixelsToClip;
    screen_ = wgpuDeviceCreateBuffer(device_, &screen);
    wgpuQueueWriteBuffer(queue_, screen_, 0, pixelsToClip, sizeof pixelsToClip);

    for (WebGpuFrame& frame : frames_) {
        WGPUBufferDescriptor vertices{};
        vertices.usage = WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst;
        vertices.size = std::uint64_t{INITIAL_FRAME_QUADS} * sizeof(WebGpuQuad);
        frame.vertices = wgpuDeviceCreateBuffer(device_, &vertices);
        frame.capacityQuads = INITIAL_FRAME_QUADS;
    }
    quads_.reserve(INITIAL_FRAME_QUADS);
    CreatePipelines();
    // A setup call the device refused shows in the error callback only after a yield.
    YieldToBrowser();
    CheckDevice();
}

void WebGpuDriver::CreatePipelines() {
    WGPUBindGroupLayoutEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Vertex;
    entries[0].buffer.type = WGPUBufferBindingType_Uniform;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].texture.sampleType = WGPUTextureSampleType_Float;
    entries[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    WGPUBindGroupLayoutDescriptor layout{};
    layout.entryCount = 2;
    layout.entries = entries;
    bindLayout_ = wgpuDeviceCreateBindGroupLayout(device_, &layout);
    WGPUPipelineLayoutDescriptor pipelineLayout{};
    pipelineLayout.bindGroupLayoutCount = 1;
    pipelineLayout.bindGroupLayouts = &bindLayout_;
    pipelineLayout_ = wgpuDeviceCreatePipelineLayout(device_, &pipelineLayout);

    WGPUShaderModuleWGSLDescriptor wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderModuleWGSLDescriptor;
    wgsl.source = SHADER_SOURCE;
    WGPUShaderModuleDescriptor shader{};
    shader.nextInChain = &wgsl.chain;
    WGPUShaderModule module = wgpuDeviceCreateShaderModule(device_, &shader);

    const WGPUVertexAttribute attributes[] = {
        {WGPUVertexFormat_Float32x4, offsetof(WebGpuQuad, corners), 0},
        {WGPUVertexFormat_Float32x4, offsetof(WebGpuQuad, corners) + 4 * sizeof(float), 1},
        {WGPUVertexFormat_Float32x4, offsetof(WebGpuQuad, map.toTexels), 2},
        {WGPUVertexFormat_Float32x2, offsetof(WebGpuQuad, map.origin), 3},
        {WGPUVertexFormat_Unorm8x4, offsetof(WebGpuQuad, r), 4},
        {WGPUVertexFormat_Float32x4, offsetof(WebGpuQuad, strip), 5},
        {WGPUVertexFormat_Float32x4, offsetof(WebGpuQuad, strip) + 4 * sizeof(float), 6},
        {WGPUVertexFormat_Unorm8x4, offsetof(WebGpuQuad, onEdgeInside), 7},
    };
    WGPUVertexBufferLayout buffer{};
    buffer.arrayStride = sizeof(WebGpuQuad);
    buffer.stepMode = WGPUVertexStepMode_Instance;
    buffer.attributeCount = std::size(attributes);
    buffer.attributes = attributes;

    for (int mode = BLEND_MASK; mode <= BLEND_MULTIPLY; ++mode) {
        const BlendDescription& description = BlendStateOfMode(mode);
        const auto& source = BlendFactorIn(WEB_GPU_BLEND_FACTORS, description.source);
        const auto& destination = BlendFactorIn(WEB_GPU_BLEND_FACTORS, description.destination);
        WGPUBlendState blend{};
        blend.color = {WGPUBlendOperation_Add, source[0], destination[0]};
        blend.alpha = {WGPUBlendOperation_Add, source[1], destination[1]};
        WGPUColorTargetState target{};
        target.format = format_;
        target.blend = description.blend ? &blend : nullptr;
        target.writeMask = WGPUColorWriteMask_All;
        WGPUFragmentState fragment{};
        fragment.module = module;
        fragment.entryPoint = description.alphaTest ? "masked" : "plain";
        fragment.targetCount = 1;
        fragment.targets = &target;
        WGPURenderPipelineDescriptor pipeline{};
        pipeline.layout = pipelineLayout_;
        pipeline.vertex.module = module;
        pipeline.vertex.entryPoint = "corner";
        pipeline.vertex.bufferCount = 1;
        pipeline.vertex.buffers = &buffer;
        pipeline.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        pipeline.primitive.frontFace = WGPUFrontFace_CCW;
        pipeline.primitive.cullMode = WGPUCullMode_None;  // mirrored quads are drawn
        pipeline.multisample.count = 1;
        pipeline.multisample.mask = ~0u;
        pipeline.fragment = &fragment;
        pipelines_[static_cast<std::size_t>(mode)] = wgpuDeviceCreateRenderPipeline(device_, &pipeline);
    }
    wgpuShaderModuleRelease(module);
}

WebGpuDriver::~WebGpuDriver() {
    frameTimer_.reset();
    if (pass_ != nullptr) {
        wgpuRenderPassEncoderEnd(pass_);
        wgpuRenderPassEncoderRelease(pass_);
    }
    if (encoder_ != nullptr) wgpuCommandEncoderRelease(encoder_);
    for (WebGpuTexture& texture : textures_) {
        wgpuBindGroupRelease(texture.bindGroup);
        wgpuTextureViewRelease(texture.view);
        wgpuTextureDestroy(texture.texture);
        wgpuTextureRelease(texture.texture);
    }
    for (WebGpuFrame& frame : frames_)
        if (frame.vertices != nullptr) wgpuBufferRelease(frame.vertices);
    for (WGPURenderPipeline pipeline : pipelines_)
        if (pipeline != nullptr) wgpuRenderPipelineRelease(pipeline);
    if (pipelineLayout_ != nullptr) wgpuPipelineLayoutRelease(pipelineLayout_);
    if (bindLayout_ != nullptr) wgpuBindGroupLayoutRelease(bindLayout_);
    if (readBack_ != nullptr) wgpuBufferRelease(readBack_);
    if (screen_ != nullptr) wgpuBufferRelease(screen_);
    if (targetView_ != nullptr) wgpuTextureViewRelease(targetView_);
    if (target_ != nullptr) wgpuTextureRelease(target_);
    if (swapChain_ != nullptr) wgpuSwapChainRelease(swapChain_);
    if (surface_ != nullptr) wgpuSurfaceRelease(surface_);
    if (queue_ != nullptr) wgpuQueueRelease(queue_);
    if (device_ != nullptr) wgpuDeviceRelease(device_);
    if (adapter_ != nullptr) wgpuAdapterRelease(adapter_);
}

int WebGpuDriver::CreateTexture(const RgbaImage& image) {
    CheckTextureImage(image, TextureLimit{GraphicsDriver::WebGPU, maxTextureSide_, maxTextureSide_});
    CheckDevice();
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    WebGpuTexture texture;
    texture.width = image.width;
    texture.height = image.height;
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {width, height, 1};
    descriptor.format = WGPUTextureFormat_RGBA8Unorm;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    texture.texture = wgpuDeviceCreateTexture(device_, &descriptor);
    WGPUImageCopyTexture destination{};
    destination.texture = texture.texture;
    destination.aspect = WGPUTextureAspect_All;
    WGPUTextureDataLayout layout{};
    layout.bytesPerRow = width * 4;
    layout.rowsPerImage = height;
    const WGPUExtent3D size{width, height, 1};
    wgpuQueueWriteTexture(queue_, &destination, image.pixels.data(), image.pixels.size(), &layout, &size);
    texture.view = wgpuTextureCreateView(texture.texture, nullptr);
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].buffer = screen_;
    entries[0].size = 16;
    entries[1].binding = 1;
    entries[1].textureView = texture.view;
    WGPUBindGroupDescriptor group{};
    group.layout = bindLayout_;
    group.entryCount = 2;
    group.entries = entries;
    texture.bindGroup = wgpuDeviceCreateBindGroup(device_, &group);
    textures_.push_back(texture);
    return static_cast<int>(textures_.size()) - 1;
}

// The frame's slot is free once the device has done the frame before it in the same slot.
void WebGpuDriver::OpenFrame(bool clear) {
    CheckDevice();
    const Answer& done = *Frame().done;
    WaitFor([&] { return !done.pending; }, "onSubmittedWorkDone");
    if (done.status != WGPUQueueWorkDoneStatus_Success)
        throw PlatformError("WebGPU onSubmittedWorkDone failed with status " + std::to_string(done.status));
    encoder_ = wgpuDeviceCreateCommandEncoder(device_, nullptr);
    quads_.clear();
    uploadedQuads_ = 0;
    if (frameTimer_) frameTimer_->FrameBegun();  // before the frame's first pass, which holds its beginning
    BeginPass(clear);
}

void WebGpuDriver::BeginPass(bool clear) {
    WGPURenderPassColorAttachment attachment{};
    attachment.view = targetView_;
    attachment.loadOp = clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    attachment.storeOp = WGPUStoreOp_Store;
    attachment.clearColor = {0.0, 0.0, 0.0, 1.0};
    WGPURenderPassDescriptor pass{};
    pass.colorAttachmentCount = 1;
    pass.colorAttachments = &attachment;
    if (passBeginQuery_ >= 0) {
        spritebench_webgpu_time_next_pass(timestamps_->Queries(), passBeginQuery_, -1);
        passBeginQuery_ = -1;
    }
    pass_ = wgpuCommandEncoderBeginRenderPass(encoder_, &pass);
    BindPassState();
}

// A pass that draws nothing, for the timestamp at its end: after all of the frame's draws.
void WebGpuDriver::BeginTimedEmptyPass(int endQuery) {
    WGPURenderPassColorAttachment attachment{};
    attachment.view = targetView_;
    attachment.loadOp = WGPULoadOp_Load;
    attachment.storeOp = WGPUStoreOp_Store;
    WGPURenderPassDescriptor pass{};
    pass.colorAttachmentCount = 1;
    pass.colorAttachments = &attachment;
    spritebench_webgpu_time_next_pass(timestamps_->Queries(), -1, endQuery);
    WGPURenderPassEncoder empty = wgpuCommandEncoderBeginRenderPass(encoder_, &pass);
    wgpuRenderPassEncoderEnd(empty);
    wgpuRenderPassEncoderRelease(empty);
}

void WebGpuDriver::EndPass() {
    wgpuRenderPassEncoderEnd(pass_);
    wgpuRenderPassEncoderRelease(pass_);
    pass_ = nullptr;
}

// A new pass holds nothing: the buffers are bound here, the texture and pipeline at the next quad.
void WebGpuDriver::BindPassState() {
    wgpuRenderPassEncoderSetVertexBuffer(pass_, 0, Frame().vertices, 0, WGPU_WHOLE_SIZE);
    filter_.ForgetDeviceState();
}

void WebGpuDriver::Clear() {
    filter_.NewFrame();
    if (encoder_ == nullptr) {
        OpenFrame(true);
        return;
    }
    // Mid-frame: a new pass that clears, after the draws so far.
    EndPass();
    BeginPass(true);
}

// The per-quad path: state filter, the quad's entry in the frame's array, one draw.
void WebGpuDriver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    if (encoder_ == nullptr) OpenFrame(false);
    WebGpuFrame& frame = Frame();
    const auto quads = static_cast<std::uint32_t>(quads_.size()) + uploadedQuads_;
    if (quads == frame.capacityQuads) {
        // Full: what the frame drew so far goes up into the old buffer, which the recorded draws
        // hold, and the rest of the frame draws from one twice the size.
        UploadVertices();
        wgpuBufferRelease(frame.vertices);
        frame.capacityQuads *= 2;
        WGPUBufferDescriptor vertices{};
        vertices.usage = WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst;
        vertices.size = std::uint64_t{frame.capacityQuads} * sizeof(WebGpuQuad);
        frame.vertices = wgpuDeviceCreateBuffer(device_, &vertices);
        uploadedQuads_ = 0;
        wgpuRenderPassEncoderSetVertexBuffer(pass_, 0, frame.vertices, 0, WGPU_WHOLE_SIZE);
    }
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture) {
        wgpuRenderPassEncoderSetBindGroup(pass_, 0, textures_[static_cast<std::size_t>(texture)].bindGroup, 0,
                                          nullptr);
    }
    if (states.setBlendState) {
        wgpuRenderPassEncoderSetPipeline(pass_, pipelines_[static_cast<std::size_t>(states.blendState)]);
    }
    const WebGpuTexture& image = textures_[static_cast<std::size_t>(texture)];
    WebGpuQuad& out = quads_.emplace_back();
    const QuadCoverage coverage = CoverageOf(quad);
    std::memcpy(out.corners, coverage.corners, sizeof out.corners);
    std::memcpy(out.strip, coverage.strip, sizeof out.strip);
    for (int i = 0; i < 4; ++i) out.onEdgeInside[i] = coverage.onEdgeInside[i] ? 255 : 0;
    out.map = ScreenToTexels(quad, image.width, image.height);
    out.r = colour.r;
    out.g = colour.g;
    out.b = colour.b;
    out.unused = states.vertexAlpha;
    const auto instance = uploadedQuads_ + static_cast<std::uint32_t>(quads_.size()) - 1;
    wgpuRenderPassEncoderDraw(pass_, 6, 1, 0, instance);
}

void WebGpuDriver::UploadVertices() {
    if (quads_.empty()) return;
    wgpuQueueWriteBuffer(queue_, Frame().vertices, std::uint64_t{uploadedQuads_} * sizeof(WebGpuQuad),
                         quads_.data(), quads_.size() * sizeof(WebGpuQuad));
    uploadedQuads_ += static_cast<std::uint32_t>(quads_.size());
    quads_.clear();
}

// The frame's commands go to the queue, and the slot is busy until the device has done them.
void WebGpuDriver::Submit() {
    UploadVertices();
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder_, nullptr);
    wgpuCommandEncoderRelease(encoder_);
    encoder_ = nullptr;
    wgpuQueueSubmit(queue_, 1, &commands);
    wgpuCommandBufferRelease(commands);
    wgpuQueueOnSubmittedWorkDone(queue_, 0, &Answer::Arrive<WGPUQueueWorkDoneStatus>, Frame().done->Arm());
}

void WebGpuDriver::Present() {
    if (encoder_ == nullptr) OpenFrame(false);
    EndPass();
    if (frameTimer_) frameTimer_->FrameEnded();
    // The canvas shows its texture when the page next repaints; until then each Present's copy
    // replaces the last.
    WGPUTexture canvas = spritebench_webgpu_canvas_texture(surface_);
    WGPUImageCopyTexture from{};
    from.texture = target_;
    from.aspect = WGPUTextureAspect_All;
    WGPUImageCopyTexture to{};
    to.texture = canvas;
    to.aspect = WGPUTextureAspect_All;
    const WGPUExtent3D size{static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_), 1};
    wgpuCommandEncoderCopyTextureToTexture(encoder_, &from, &to, &size);
    wgpuTextureRelease(canvas);
    Submit();
    if (timestamps_ != nullptr) timestamps_->MapRecorded();
    ++frameIndex_;
    YieldToBrowser();
    // A lost device still answers onSubmittedWorkDone with success: it is checked at every frame.
    CheckDevice();
}

RgbaImage WebGpuDriver::ReadBackBuffer() {
    if (encoder_ == nullptr) OpenFrame(false);
    const std::uint32_t rowPitch = (static_cast<std::uint32_t>(width_) * 4 + COPY_ROW_ALIGNMENT - 1) /
                                   COPY_ROW_ALIGNMENT * COPY_ROW_ALIGNMENT;
    const std::uint64_t bytes = std::uint64_t{rowPitch} * static_cast<std::uint32_t>(height_);
    if (readBack_ == nullptr) {
        WGPUBufferDescriptor buffer{};
        buffer.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
        buffer.size = bytes;
        readBack_ = wgpuDeviceCreateBuffer(device_, &buffer);
    }
    EndPass();
    WGPUImageCopyTexture from{};
    from.texture = target_;
    from.aspect = WGPUTextureAspect_All;
    WGPUImageCopyBuffer to{};
    to.buffer = readBack_;
    to.layout.bytesPerRow = rowPitch;
    to.layout.rowsPerImage = static_cast<std::uint32_t>(height_);
    const WGPUExtent3D size{static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_), 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder_, &from, &to, &size);
    Submit();

    const AnswerSlot mapping = NewAnswer();
    wgpuBufferMapAsync(readBack_, WGPUMapMode_Read, 0, static_cast<std::size_t>(bytes),
                       &Answer::Arrive<WGPUBufferMapAsyncStatus>, mapping->Arm());
    WaitFor([&] { return !mapping->pending; }, "mapAsync");
    // The frame's slot too, so that the frame's next submission is the only one it waits for.
    const Answer& done = *Frame().done;
    WaitFor([&] { return !done.pending; }, "onSubmittedWorkDone");
    if (mapping->status != WGPUBufferMapAsyncStatus_Success)
        throw PlatformError("WebGPU mapAsync failed with status " + std::to_string(mapping->status));
    const void* pixels = wgpuBufferGetConstMappedRange(readBack_, 0, static_cast<std::size_t>(bytes));
    if (pixels == nullptr) throw PlatformError("WebGPU getMappedRange gave no memory");
    RgbaImage image = ImageFromBackBuffer(
        pixels, width_, height_, rowPitch,
        format_ == WGPUTextureFormat_BGRA8Unorm ? PixelBytes::Bgra : PixelBytes::Rgba, RowOrder::TopDown);
    wgpuBufferUnmap(readBack_);

    // The frame goes on where it was, in a new encoder of the same slot (the copy is done).
    encoder_ = wgpuDeviceCreateCommandEncoder(device_, nullptr);
    BeginPass(false);
    return image;
}

}  // namespace

std::unique_ptr<RenderDriver> CreateWebGpuDriver(const char* canvasSelector, int width, int height) {
    return std::make_unique<WebGpuDriver>(canvasSelector, width, height);
}
