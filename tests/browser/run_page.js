#!/usr/bin/env node
// Runs a browser program's folder in the machine's Chromium and keeps what its page offers: serves the
// folder on 127.0.0.1 (a free port), opens the page (headless when there is no display), optionally
// gives it a sprite or holds Escape, waits for the run's end and writes the report and the run record
// the page offers into --out under the names the page gives them. Prints one JSON line: the page's
// state, its fault line and the files written. For run.sh and the browser tests.
//   run_page.js --folder DIR [--out DIR] [--sprite PNG] [--escape-after SECONDS] [--timeout SECONDS]
//               [--chromium-flag FLAG]... [--screenshot-at SECONDS:FILE]... [--scale RATIO] [--headless]
//               [--lose-context-after SECONDS]   (WEBGL_lose_context on the page's canvas mid-run)
//               [--screenshot-end FILE]          (the page as the run ended)
//               [--webgpu]                       (Chromium with WebGPU on SwiftShader, WEBGPU_FLAGS)
//               [--destroy-device-after SECONDS] (the WebGPU program's device destroyed mid-run,
//                                                as a lost device goes)
//               [--device-error-after SECONDS]   (a call its device refuses, made on it mid-run)
// The files are taken as a person takes them: through the page's download links.
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

// WebGPU in Linux's Chromium, on SwiftShader: without --use-angle=swiftshader the first present to the
// canvas loses the WebGPU device.
const WEBGPU_FLAGS = ["--enable-unsafe-webgpu", "--enable-features=Vulkan", "--use-vulkan=swiftshader",
  "--use-webgpu-adapter=swiftshader", "--use-angle=swiftshader"];

function parseArguments(argv) {
  const options = { flags: [], screenshots: [], timeout: 3600, escapeAfter: null, scale: 1 };
  for (let i = 0; i < argv.length; ++i) {
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(argv[i] + " needs a value");
      return argv[++i];
    };
    switch (argv[i]) {
      case "--folder": options.folder = value(); break;
      case "--out": options.out = value(); break;
      case "--sprite": options.sprite = value(); break;
      case "--escape-after": options.escapeAfter = Number(value()); break;
      case "--timeout": options.timeout = Number(value()); break;
      case "--chromium-flag": options.flags.push(value()); break;
      case "--screenshot-at": {
        const [at, file] = value().split(/:(.*)/s);
        options.screenshots.push({ at: Number(at), file });
        break;
      }
      case "--scale": options.scale = Number(value()); break;
      case "--headless": options.headless = true; break;
      case "--lose-context-after": options.loseContextAfter = Number(value()); break;
      case "--screenshot-end": options.screenshotEnd = value(); break;
      case "--webgpu": options.flags.push(...WEBGPU_FLAGS); break;
      case "--destroy-device-after": options.destroyDeviceAfter = Number(value()); break;
      case "--device-error-after": options.deviceErrorAfter = Number(value()); break;
      default: throw new Error("unknown argument " + argv[i]);
    }
  }
  if (!options.folder) throw new Error("--folder is needed");
  return options;
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
  ".txt": "text/plain", ".json": "application/json" };

// A static server of one folder: GET of its files, nothing outside it.
function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The machine's Chromium, as the flags the browser programs are measured with: no network or
// component updates of its own, no first-run work; a fresh profile (playwright makes one per launch)
// and --no-sandbox when root (playwright adds it itself).
function chromiumPath() {
  for (const candidate of [process.env.SPRITEBENCH_CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"])
    if (candidate && fs.existsSync(candidate)) return candidate;
  throw new Error("no Chromium found (install Debian's chromium, or set SPRITEBENCH_CHROMIUM)");
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const server = await serve(options.folder);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: options.headless || !process.env.DISPLAY,
    args: ["--disable-background-networking", "--disable-component-update", "--no-first-run", ...options.flags],
  });
  const result = { state: null, fault: "", files: [] };
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 1200 },
      deviceScaleFactor: options.scale, acceptDownloads: true });
    const tab = await context.newPage();
    tab.on("console", (message) => { if (process.env.SPRITEBENCH_PAGE_LOG) console.error("page:", message.text()); });
    await tab.goto(options.sprite ? url : url + "?start");
    if (options.sprite) {
      await tab.waitForFunction(() => window.spritebench && window.spritebench.ready);
      await tab.setInputFiles("#sprite", options.sprite);
      await tab.waitForFunction(() => window.spritebench.sprite !== null);
      await tab.click("#start");
    }
    const startedAt = Date.now();
    const ended = tab.waitForFunction(() => ["ended", "failed"].includes(document.body.dataset.state), null,
      { timeout: options.timeout * 1000, polling: 200 });
    const timers = [];
    for (const shot of options.screenshots)
      timers.push(new Promise((resolve) => setTimeout(() =>
        tab.screenshot({ path: shot.file, fullPage: true }).then(resolve, resolve), shot.at * 1000)));
    if (options.loseContextAfter !== undefined) {
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, options.loseContextAfter * 1000))]);
      await tab.evaluate(() => {
        const gl = document.getElementById("canvas").getContext("webgl2");
        if (gl) gl.getExtension("WEBGL_lose_context").loseContext();
      });
    }
    if (options.destroyDeviceAfter !== undefined) {
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, options.destroyDeviceAfter * 1000))]);
      await tab.evaluate(() => window.Module.spritebenchWebGpuDevice && window.Module.spritebenchWebGpuDevice.destroy());
    }
    if (options.deviceErrorAfter !== undefined) {
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, options.deviceErrorAfter * 1000))]);
      // A texture of no size: a validation error, which the device reports as uncaptured.
      await tab.evaluate(() => window.Module.spritebenchWebGpuDevice &&
        window.Module.spritebenchWebGpuDevice.createTexture({ size: [0, 0], format: "rgba8unorm", usage: 4 }));
    }
    if (options.escapeAfter !== null) {
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, options.escapeAfter * 1000))]);
      // Held across several frames, as a person holds it.
      await tab.keyboard.down("Escape");
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 3000))]);
      await tab.keyboard.up("Escape");
    }
    await ended;
    if (options.screenshotEnd) await tab.screenshot({ path: options.screenshotEnd, fullPage: true });
    await Promise.all(timers.filter((_, i) => options.screenshots[i].at * 1000 <= Date.now() - startedAt + 1));
    const page = await tab.evaluate(() => {
      const p = window.spritebench;
      const canvas = document.getElementById("canvas");
      const offered = (id) => { const link = document.getElementById(id); return !link.hidden && !!link.download; };
      return { state: p.state, fault: p.record && p.record.failure, line: document.getElementById("line").textContent,
        canvasHidden: canvas.hidden, title: document.title, report: offered("report-link"), record: offered("record-link"),
        canvas: { width: canvas.width, height: canvas.height, cssWidth: canvas.getBoundingClientRect().width,
          cssHeight: canvas.getBoundingClientRect().height } };
    });
    Object.assign(result, { state: page.state, fault: page.fault || "", line: page.line, title: page.title,
      canvas: page.canvas, canvasHidden: page.canvasHidden });
    if (options.out) {
      fs.mkdirSync(options.out, { recursive: true });
      for (const [id, wanted] of [["#report-link", page.report], ["#record-link", page.record]]) {
        if (!wanted) continue;
        const [download] = await Promise.all([tab.waitForEvent("download"), tab.click(id)]);
        const file = path.join(options.out, download.suggestedFilename());
        await download.saveAs(file);
        result.files.push(file);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(JSON.stringify(result));
}

module.exports = { serve, chromiumPath, WEBGPU_FLAGS };

if (require.main === module) {
  main().catch((error) => {
    console.error("run_page.js: " + error.message);
    process.exit(1);
  });
}
