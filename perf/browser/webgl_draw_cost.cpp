// spritebench-webgl's cost per draw in the browser: frames of N quads drawn by the WebGL 2 driver (one
// draw each, as the benchmark draws them, with its per-frame sync) against the same quads in one draw
// of a minimal program, zero-area and 16 x 16; prints the medians per quad. A developer's tool, run in
// a page (run_test_page.js prints what it prints): never a test.
#include <GLES3/gl3.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "perf/browser/draw_cost_quads.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/graphics_backend.h"
#include "platform/web/browser_page.h"

namespace {

constexpr int QUADS = 2000;
constexpr int FRAMES = 40;

void Sync() {
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    YieldToBrowser();
}

// The yardstick: every quad of the frame in one glDrawArrays, two triangles each, nearest texels,
// discarding below 128/255 as the masked mode does.
class OneDraw {
public:
    OneDraw() {
        const char* vertex =
            "#version 300 es\nin vec2 p; in vec2 t; out vec2 uv;\n"
            "void main() { uv = t; gl_Position = vec4(p.x / 400.0 - 1.0, 1.0 - p.y / 300.0, 0, 1); }";
        const char* fragment =
            "#version 300 es\nprecision highp float; uniform sampler2D image; in vec2 uv;"
            " out vec4 o; void main() { vec4 c = texture(image, uv); if (c.a < 0.5) discard; o = c; }";
        program_ = glCreateProgram();
        for (const auto& [type, text] :
             {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
        }
        glBindAttribLocation(program_, 0, "p");
        glBindAttribLocation(program_, 1, "t");
        glLinkProgram(program_);
        glGenVertexArrays(1, &array_);
        glGenBuffers(1, &buffer_);
    }
    void Draw(const std::vector<float>& vertices) {
        glUseProgram(program_);
        glDisable(GL_BLEND);
        glBindVertexArray(array_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
    }

private:
    GLuint program_ = 0, array_ = 0, buffer_ = 0;
};

}  // namespace

int main() {
    GraphicsBackend backend = OpenWebGL2Backend("spritebench draw cost", 800, 600);
    RenderDriver& driver = *backend.driver;
    RgbaImage image;
    image.width = image.height = 16;
    image.pixels.assign(16 * 16 * 4, 255);
    const int texture = driver.CreateTexture(image);
    OneDraw oneDraw;
    for (const float size : {0.0f, 16.0f}) {
        std::vector<double> perDraw, perReference;
        std::vector<float> vertices;
        for (int i = 0; i < QUADS; ++i) {
            const ScreenQuad quad = QuadAt(i, size);
            for (const int corner : {0, 1, 2, 0, 2, 3})
                vertices.insert(vertices.end(), {quad.corner[corner].x, quad.corner[corner].y,
                                                 quad.corner[corner].u, quad.corner[corner].v});
        }
        for (int frame = 0; frame < FRAMES; ++frame) {
            double start = emscripten_get_now();
            driver.Clear();
            for (int i = 0; i < QUADS; ++i)
                driver.DrawQuad(texture, QuadAt(i, size), {255, 255, 255}, BLEND_MASK);
            Sync();
            perDraw.push_back((emscripten_get_now() - start) * 1000.0 / QUADS);

            start = emscripten_get_now();
            glClear(GL_COLOR_BUFFER_BIT);
            oneDraw.Draw(vertices);
            Sync();
            perReference.push_back((emscripten_get_now() - start) * 1000.0 / QUADS);
            driver.ResetDeviceState();
        }
        std::printf(
            "%s quads, %d a frame, median of %d frames: driver %.2f us a quad, one draw %.2f us a quad "
            "(ratio %.2f)\n",
            size == 0.0f ? "zero-area" : "16 x 16", QUADS, FRAMES, Median(perDraw), Median(perReference),
            Median(perReference) / Median(perDraw));
    }
    TellPageRunEnded(0);
    return 0;
}
