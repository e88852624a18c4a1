// The page around a browser program (index.html names it): puts the sprite into the program's file
// system, starts the body, shows its one fault line, and at the end offers the report byte for byte
// and a run record (docs/run-record.md) under the names the desktop tools use.
// ?start in the address starts the run at once (run.sh and the tests); otherwise the Start button does.
"use strict";

const page = {
  program: document.body.dataset.program,
  driver: document.body.dataset.driver,
  reportName: document.body.dataset.report,
  sprite: null,          // the bytes of a PNG picked or dropped on the page, else null: the shipped one
  faults: [],            // what the program wrote to standard error: its one fault line
  started: null,
  state: "waiting",      // waiting, running, ended (the run completed) or failed
};
window.spritebench = page;

function setState(state) {
  page.state = state;
  document.body.dataset.state = state;
}
setState("waiting");

function showLine(text, fault) {
  const line = document.getElementById("line");
  line.textContent = text;
  line.classList.toggle("fault", !!fault);
}

// A fault must never leave a blank canvas behind: the line takes its place.
function fail(text) {
  if (page.finishing) return;
  document.getElementById("canvas").hidden = true;
  showLine(text, true);
  finish(1, text);
}

var Module = {
  canvas: document.getElementById("canvas"),
  print: (text) => console.log(text),
  printErr: (text) => { page.faults.push(text); console.warn(text); },
  onRuntimeInitialized: () => {
    page.ready = true;
    if (new URLSearchParams(location.search).has("start")) start();
  },
  onAbort: (what) => fail(page.program + ": stopped: " + what),
  onSpritebenchEnd: (exitCode) => {
    if (exitCode === 0) finish(0, "");
    else fail(page.faults.length ? page.faults[page.faults.length - 1] : page.program + ": failed");
  },
};

window.addEventListener("error", (event) => {
  if (page.state === "running") fail(page.program + ": stopped: " + event.message);
});

// The sprite: a file picked or dropped before the run starts replaces the shipped QPlatTrans.png.
function takeSprite(file) {
  if (!file || page.state !== "waiting") return;
  file.arrayBuffer().then((bytes) => {
    page.sprite = new Uint8Array(bytes);
    showLine("Sprite: " + file.name + " (" + bytes.byteLength + " bytes). Press Start.", false);
  });
}
document.getElementById("sprite").addEventListener("change", (event) => takeSprite(event.target.files[0]));
const drop = document.getElementById("drop");
drop.addEventListener("dragover", (event) => { event.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (event) => {
  event.preventDefault();
  drop.classList.remove("over");
  takeSprite(event.dataTransfer.files[0]);
});
document.getElementById("start").addEventListener("click", () => start());

async function start() {
  if (page.state !== "waiting" || !page.ready) return;
  setState("running");
  document.getElementById("controls").hidden = true;
  showLine("Running: Escape held ends the run.", false);
  try {
    let bytes = page.sprite;
    if (!bytes) {
      const response = await fetch("QPlatTrans.png");
      if (!response.ok) throw new Error("cannot fetch QPlatTrans.png: HTTP " + response.status);
      bytes = new Uint8Array(await response.arrayBuffer());
    }
    Module.FS.writeFile("/QPlatTrans.png", bytes);
  } catch (error) {
    fail(page.program + ": " + error.message);
    return;
  }
  page.started = new Date();
  page.startedMs = performance.now();
  Module.callMain([]);
}

// The report's tables as the record keeps them: every sequence whose tables are complete.
function reportSequences(text) {
  const lines = text.split("\r\n");
  const sequences = [];
  let current = null;
  for (const line of lines) {
    if (line.startsWith("|  Test One") || line.startsWith("|  Test Two")) {
      current = { sequence: sequences.length + 1, fps50: {}, fps30: {} };
      sequences.push(current);
      continue;
    }
    if (!current) continue;
    const cells = line.split("|").slice(1, -1).map((cell) => cell.trim());
    let match = /^(16->\d+)$/.exec(cells[0] || "");
    if (match && /^(50|30) fps$/.test(cells[1])) {
      current["fps" + cells[1].slice(0, 2)][match[1]] = cells.slice(2).map(Number);
      continue;
    }
    match = /^(50|30) fps$/.exec(cells[0] || "");
    if (match) current["fps" + match[1]].collision = cells.slice(1, 5).map(Number);
  }
  const complete = (table) => ["16->32", "16->64", "16->128", "16->256"].every((k) => table[k] && table[k].length === 5) &&
    table.collision && table.collision.length === 4;
  return sequences.filter((s) => complete(s.fps50) && complete(s.fps30));
}

const SOFTWARE = /swiftshader|llvmpipe|softpipe|lavapipe|\bwarp\b|basic render|gdi generic/i;

// The renderer as WebGL names it, unmasked where the browser allows; asked on a canvas of its own.
async function describeWebGL2() {
  const gl = document.createElement("canvas").getContext("webgl2");
  if (!gl) return { renderer: null, error: "the browser offers no WebGL 2 context" };
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const vendor = String(gl.getParameter(info ? info.UNMASKED_VENDOR_WEBGL : gl.VENDOR));
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  return {
    renderer: {
      api: page.driver, vendor, renderer, version: String(gl.getParameter(gl.VERSION)), driver: "",
      vendorId: 0, deviceId: 0, deviceType: "", presentation: "", software: SOFTWARE.test(vendor + " " + renderer),
    },
    error: "",
  };
}

// The renderer as WebGPU's adapter information names it, in the words of the WebGPU driver's
// Describe; asked of an adapter of its own.
async function describeWebGpu() {
  const adapter = navigator.gpu ? await navigator.gpu.requestAdapter({ powerPreference: "high-performance" }) : null;
  if (!adapter) return { renderer: null, error: "the browser offers no WebGPU adapter" };
  const info = adapter.info || {};
  const architecture = info.architecture || "";
  const renderer = info.description || info.device || architecture;
  const vendor = info.vendor || "";
  const fallback = !!(info.isFallbackAdapter || adapter.isFallbackAdapter);
  return {
    renderer: {
      api: page.driver, vendor, renderer, version: "", driver: architecture, vendorId: 0, deviceId: 0,
      deviceType: fallback || architecture === "swiftshader" ? "CPU" : "", presentation: "",
      software: fallback || SOFTWARE.test(vendor + " " + renderer + " " + architecture),
    },
    error: "",
  };
}

// Each browser back end's renderer query, by the driver name the page carries (platform/backends.tsv).
const RENDERER_QUERIES = {
  "WebGL 2": describeWebGL2,
  "WebGPU": describeWebGpu,
};

async function describeRenderer() {
  const query = RENDERER_QUERIES[page.driver];
  if (!query) return { renderer: null, error: "the page knows no renderer query for " + page.driver };
  try {
    return await query();
  } catch (error) {
    return { renderer: null, error: String(error && error.message || error) };
  }
}

// The machine as the browser tells it: the operating system and browser from user-agent client
// hints where offered (Chromium), else from the user-agent string; no processor name is told.
async function describeMachine() {
  const agent = navigator.userAgent;
  const hints = navigator.userAgentData;
  let values = {};
  if (hints && hints.getHighEntropyValues) {
    try {
      values = await hints.getHighEntropyValues(["platformVersion", "architecture", "bitness", "fullVersionList"]);
    } catch (error) {
      values = {};
    }
  }
  const os = (hints && hints.platform) || (/Windows/.test(agent) ? "Windows" : /Mac OS/.test(agent) ? "macOS" :
    /Android/.test(agent) ? "Android" : /Linux/.test(agent) ? "Linux" : "");
  const brands = (values.fullVersionList || []).filter((b) => !/Not.?A.?Brand/i.test(b.brand));
  const brand = brands.find((b) => b.brand !== "Chromium") || brands[0];
  const browser = brand ? brand.brand + " " + brand.version : agent;
  return {
    os, osVersion: values.platformVersion || "",
    cpu: values.architecture ? values.architecture + (values.bitness ? " " + values.bitness + "-bit" : "") : "",
    logicalCores: navigator.hardwareConcurrency || 0,
    memoryBytes: Math.round((navigator.deviceMemory || 0) * 1024 * 1024 * 1024),
    wineVersion: "", browser, userAgent: agent,
  };
}

function offer(link, name, bytes, type) {
  link.textContent = "Download " + name;
  link.download = name;
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
}

async function finish(exitCode, fault) {
  // Once: a fault and the body's end may both arrive, and what follows waits on the browser.
  if (page.finishing) return;
  page.finishing = true;
  const ended = performance.now();
  let report = null;
  if (exitCode === 0) {
    try {
      report = Module.FS.readFile("/" + page.reportName);
    } catch (error) {
      exitCode = 1;
      fault = page.program + ": the run left no report \"" + page.reportName + "\"";
    }
  }
  const failed = exitCode !== 0;
  const text = report ? new TextDecoder().decode(report) : "";
  const sequences = report ? reportSequences(text) : [];
  const failures = failed ? [fault] : [];
  if (!failed && sequences.length !== 2) failures.push("the report is not a complete report");
  const described = await describeRenderer();
  const record = {
    format: "spritebench-run", version: 1, program: page.program, programPath: location.href.split("?")[0],
    driver: page.driver, run: 1, runCount: 1,
    startedUtc: (page.started || new Date()).toISOString().replace(/\.\d+Z$/, "Z"),
    durationSeconds: page.startedMs === undefined ? 0 : Math.round(ended - page.startedMs) / 1000,
    exitCode, failed: failures.length > 0, failure: failures.join("; "),
    report: failures.length > 0 ? "" : page.reportName,
    machine: await describeMachine(),
    renderer: described.renderer, wineOpenGL: null, rendererError: described.error,
    cutShort: failures.length === 0 && sequences.some((s) =>
      Object.values(s.fps30).some((counts) => counts.some((count) => count === 0))),
    sequences: failures.length > 0 ? [] : sequences,
  };
  page.record = record;
  page.recordName = page.program + "-run.json";
  page.report = failures.length > 0 ? null : report;
  const recordText = JSON.stringify(record, null, 2) + "\n";
  offer(document.getElementById("record-link"), page.recordName, recordText, "application/json");
  if (page.report) {
    offer(document.getElementById("report-link"), page.reportName, page.report, "text/plain");
    document.getElementById("report").textContent = text;
    showLine(record.cutShort ? "The run was ended with Escape: its report holds what it measured." : "The run is complete.", false);
  } else {
    document.getElementById("report-link").hidden = true;
    document.getElementById("canvas").hidden = true;
    showLine(failures[0], true);
  }
  document.getElementById("result").hidden = false;
  setState(failures.length > 0 ? "failed" : "ended");
}
