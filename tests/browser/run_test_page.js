#!/usr/bin/env node
// Runs a test page (tests/browser/render: GoogleTest in the browser) in the machine's Chromium,
// headless, prints what the tests printed and exits with their exit code.
//   run_test_page.js FOLDER [--timeout SECONDS] [GTEST ARGUMENTS...]
"use strict";

const path = require("path");
const { chromium } = require("playwright-core");
const { serve, chromiumPath, WEBGPU_FLAGS } = require("./run_page.js");

async function main() {
  let [folder, ...rest] = process.argv.slice(2);
  if (!folder) throw new Error("usage: run_test_page.js FOLDER [--timeout SECONDS] [GTEST ARGUMENTS...]");
  let timeout = 600;
  if (rest[0] === "--timeout") {
    timeout = Number(rest[1]);
    rest = rest.slice(2);
  }
  const query = rest.map((arg) => "arg=" + encodeURIComponent(arg)).join("&");
  const server = await serve(folder);
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true,
    // A WebGPU page's folder (render-tests-webgpu, webgpu-draw-cost) gets Chromium's WebGPU, on
    // SwiftShader here.
    args: ["--disable-background-networking", "--disable-component-update", "--no-first-run",
      ...(/webgpu/.test(path.basename(path.resolve(folder))) ? WEBGPU_FLAGS : [])] });
  try {
    const tab = await (await browser.newContext({ deviceScaleFactor: 1 })).newPage();
    await tab.goto(`http://127.0.0.1:${server.address().port}/` + (query ? "?" + query : ""));
    await tab.waitForFunction(() => document.body.dataset.exit !== undefined, null,
      { timeout: timeout * 1000, polling: 200 });
    const { exit, output } = await tab.evaluate(() => ({ exit: document.body.dataset.exit, output: window.testOutput }));
    console.log(output.join("\n"));
    return exit === "0" ? 0 : 1;
  } finally {
    await browser.close();
    server.close();
  }
}

main().then((code) => process.exit(code), (error) => {
  console.error("run_test_page.js: " + error.message);
  process.exit(1);
});
