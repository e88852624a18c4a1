// Frame timing on OpenGL: one GL_TIME_ELAPSED query per slot, begun where the frame begins and ended
// where it ends, read with GL_QUERY_RESULT_AVAILABLE first so that reading never stalls.
//
// Why elapsed time rather than two glQueryCounter(GL_TIMESTAMP) stamps: on a GPU both give the time
// the device took between the two points, but Mesa's llvmpipe takes a timestamp in each screen tile
// as its rasteriser reaches it, so two stamps bracket only the last tile (under a microsecond for a
// frame of forty full-screen quads), while its elapsed time spans the frame's whole rasterisation.
#include "platform/gl/gl_frame_timing.h"

#include <array>
#include <cstdint>

#include "platform/gl/gl_api.h"

namespace {

constexpr GLenum QUERY_COUNTER_BITS = 0x8864;
constexpr GLenum QUERY_RESULT = 0x8866;
constexpr GLenum QUERY_RESULT_AVAILABLE = 0x8867;
constexpr GLenum TIME_ELAPSED = 0x88BF;

using GlGenQueriesProc = void(APIENTRY*)(GLsizei n, GLuint* ids);
using GlDeleteQueriesProc = void(APIENTRY*)(GLsizei n, const GLuint* ids);
using GlBeginQueryProc = void(APIENTRY*)(GLenum target, GLuint id);
using GlEndQueryProc = void(APIENTRY*)(GLenum target);
using GlGetQueryivProc = void(APIENTRY*)(GLenum target, GLenum name, GLint* value);
using GlGetQueryObjectivProc = void(APIENTRY*)(GLuint id, GLenum name, GLint* value);
using GlGetQueryObjectui64vProc = void(APIENTRY*)(GLuint id, GLenum name, std::uint64_t* value);

struct GlTimerApi {
    GlGenQueriesProc genQueries = nullptr;
    GlDeleteQueriesProc deleteQueries = nullptr;
    GlBeginQueryProc beginQuery = nullptr;
    GlEndQueryProc endQuery = nullptr;
    GlGetQueryivProc getQueryiv = nullptr;
    GlGetQueryObjectivProc getQueryObjectiv = nullptr;
    GlGetQueryObjectui64vProc getQueryObjectui64v = nullptr;
};

class GlTimestampSlots final : public TimestampSlots {
public:
    explicit GlTimestampSlots(const GlTimerApi& api) : api_(api) {
        api_.genQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    }
    ~GlTimestampSlots() override {
        api_.deleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    }

    // Frames follow one another, so no two elapsed-time queries are ever open at once.
    void WriteBegin(int slot) override { api_.beginQuery(TIME_ELAPSED, queries_[slot]); }
    void WriteEnd(int) override { api_.endQuery(TIME_ELAPSED); }

    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override {
        GLint available = 0;
        api_.getQueryObjectiv(queries_[slot], QUERY_RESULT_AVAILABLE, &available);
        if (!available) return Read::Pending;
        api_.getQueryObjectui64v(queries_[slot], QUERY_RESULT, &nanoseconds);
        return Read::Ready;
    }

private:
    GlTimerApi api_;
    std::array<GLuint, SLOT_COUNT> queries_{};
};

}  // namespace

std::unique_ptr<TimestampSlots> CreateGlTimestampSlots(GlContext& gl) {
    const GlVersion version = ParseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (!version.AtLeast(3, 3) && !gl.HasExtension("GL_ARB_timer_query")) return nullptr;
    GlTimerApi api;
    if (!LoadGlProc(gl, "glGenQueries", api.genQueries) ||
        !LoadGlProc(gl, "glDeleteQueries", api.deleteQueries) ||
        !LoadGlProc(gl, "glBeginQuery", api.beginQuery) || !LoadGlProc(gl, "glEndQuery", api.endQuery) ||
        !LoadGlProc(gl, "glGetQueryiv", api.getQueryiv) ||
        !LoadGlProc(gl, "glGetQueryObjectiv", api.getQueryObjectiv) ||
        !LoadGlProc(gl, "glGetQueryObjectui64v", api.getQueryObjectui64v))
        return nullptr;
    // An implementation may offer the query with a counter of no bits: no timing after all.
    GLint bits = 0;
    api.getQueryiv(TIME_ELAPSED, QUERY_COUNTER_BITS, &bits);
    if (bits <= 0) return nullptr;
    return std::make_unique<GlTimestampSlots>(api);
}
