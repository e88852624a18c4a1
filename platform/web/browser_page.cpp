// The yields and the end of run, as the page (page/spritebench.js) expects them.
#include "platform/web/browser_page.h"

#include <emscripten.h>

// A MessageChannel's message is delivered as a task of its own, after whatever the browser queued
// before it (key events among them), with no timer clamp. The channel is made once.
// clang-format off
EM_ASYNC_JS(void, spritebench_yield, (double sinceRepaintMs), {
    const page = Module.spritebenchYield || (Module.spritebenchYield = {});
    if (!page.channel) {
        page.channel = new MessageChannel();
        page.channel.port1.onmessage = () => { const resume = page.resume; page.resume = null; resume(); };
    }
    if (sinceRepaintMs >= 250) {
        await new Promise((resolve) => requestAnimationFrame(() => resolve()));
        return;
    }
    await new Promise((resolve) => { page.resume = resolve; page.channel.port2.postMessage(0); });
});
// clang-format on

// clang-format off
EM_JS(void, spritebench_run_ended, (int exitCode), {
    if (Module.onSpritebenchEnd) Module.onSpritebenchEnd(exitCode);
});
// clang-format on

void YieldToBrowser() {
    static double lastRepaint = 0;
    const double now = emscripten_get_now();
    const double since = now - lastRepaint;
    if (since >= 250) lastRepaint = now;
    spritebench_yield(since);
}

void TellPageRunEnded(int exitCode) {
    spritebench_run_ended(exitCode);
}
