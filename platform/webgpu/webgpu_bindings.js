// What the WebGPU driver needs beyond Emscripten 3.1.6's WebGPU bindings (library_webgpu.js, 2022),
// linked with --js-library. Each entry says what it mends or adds; everything else of the bindings
// works on today's browsers as shipped.
mergeInto(LibraryManager.library, {
  // Mends wgpuCommandEncoderBeginRenderPass: the bindings send the old `loadValue`, which browsers
  // no longer read (they need `loadOp` and `clearValue`), and their load-op table is one off from
  // the header's (WGPULoadOp_Clear = 1, _Load = 2), so no pass ever cleared. Colour attachments
  // only: the driver has no depth. It also takes the timestamps spritebench_webgpu_time_next_pass
  // asked for, which the header has no field for.
  wgpuCommandEncoderBeginRenderPass__deps: ['$WebGPU', '$spritebenchPassTimestamps'],
  wgpuCommandEncoderBeginRenderPass: function(encoderId, descriptor) {
    var count = {{{ makeGetValue('descriptor', C_STRUCTS.WGPURenderPassDescriptor.colorAttachmentCount, 'i32') }}};
    var first = {{{ makeGetValue('descriptor', C_STRUCTS.WGPURenderPassDescriptor.colorAttachments, '*') }}};
    var attachments = [];
    for (var i = 0; i < count; ++i) {
      var at = first + {{{ C_STRUCTS.WGPURenderPassColorAttachment.__size__ }}} * i;
      var loadOp = {{{ makeGetValue('at', C_STRUCTS.WGPURenderPassColorAttachment.loadOp, 'i32') }}};
      attachments.push({
        "view": WebGPU.mgrTextureView.get({{{ makeGetValue('at', C_STRUCTS.WGPURenderPassColorAttachment.view, 'i32') }}}),
        "loadOp": loadOp === 1 ? 'clear' : 'load',  // WGPULoadOp_Clear
        "storeOp": WebGPU.StoreOp[{{{ makeGetValue('at', C_STRUCTS.WGPURenderPassColorAttachment.storeOp, 'i32') }}}],
        "clearValue": WebGPU.makeColor(at + {{{ C_STRUCTS.WGPURenderPassColorAttachment.clearColor }}}),
      });
    }
    var pass = {"colorAttachments": attachments};
    if (spritebenchPassTimestamps) {
      pass["timestampWrites"] = spritebenchPassTimestamps;
      spritebenchPassTimestamps = null;
    }
    var encoder = WebGPU.mgrCommandEncoder.get(encoderId);
    return WebGPU.mgrRenderPassEncoder.create(encoder["beginRenderPass"](pass));
  },

  // Adds timestamps to the next render pass begun: at its beginning into query `begin` of the query
  // set, at its end into `end`; -1 for none.
  $spritebenchPassTimestamps: null,
  spritebench_webgpu_time_next_pass__deps: ['$WebGPU', '$spritebenchPassTimestamps'],
  spritebench_webgpu_time_next_pass: function(querySetId, begin, end) {
    spritebenchPassTimestamps = {"querySet": WebGPU.mgrQuerySet.get(querySetId)};
    if (begin >= 0) spritebenchPassTimestamps["beginningOfPassWriteIndex"] = begin;
    if (end >= 0) spritebenchPassTimestamps["endOfPassWriteIndex"] = end;
  },

  // Mends wgpuAdapterHasFeature, which aborts ("unimplemented").
  wgpuAdapterHasFeature__deps: ['$WebGPU'],
  wgpuAdapterHasFeature: function(adapterId, feature) {
    return WebGPU.mgrAdapter.get(adapterId)["features"].has(WebGPU.FeatureName[feature]);
  },

  // Mends wgpuSurfaceGetPreferredFormat: it calls the canvas context's getPreferredFormat, which
  // browsers dropped for navigator.gpu.getPreferredCanvasFormat.
  wgpuSurfaceGetPreferredFormat__deps: ['$WebGPU'],
  wgpuSurfaceGetPreferredFormat: function(surfaceId, adapterId) {
    return WebGPU.PreferredFormat[navigator["gpu"]["getPreferredCanvasFormat"]()];
  },

  // Adds what the bindings lack: the canvas's current texture (they give only a view of it, which
  // a copy cannot take). The caller releases the handle.
  spritebench_webgpu_canvas_texture__deps: ['$WebGPU'],
  spritebench_webgpu_canvas_texture: function(surfaceId) {
    return WebGPU.mgrTexture.create(WebGPU.mgrSurface.get(surfaceId)["getCurrentTexture"]());
  },

  // Adds the adapter's own words (wgpuAdapterGetProperties answers zeros): field 0 vendor,
  // 1 architecture, 2 device, 3 description, 4 "fallback" for a fallback adapter; a string the
  // caller frees, empty where the browser does not tell.
  spritebench_webgpu_adapter_info__deps: ['$WebGPU'],
  spritebench_webgpu_adapter_info: function(adapterId, field) {
    var adapter = WebGPU.mgrAdapter.get(adapterId);
    var info = adapter["info"] || {};
    var names = ["vendor", "architecture", "device", "description"];
    var fallback = info["isFallbackAdapter"] || adapter["isFallbackAdapter"];
    var text = field < 4 ? info[names[field]] : fallback ? "fallback" : "";
    return allocateUTF8(text ? String(text) : "");
  },

  // Adds a device the page can reach (Module.spritebenchWebGpuDevice), for the fault check that
  // destroys it mid-run the way a lost device goes.
  spritebench_webgpu_expose_device__deps: ['$WebGPU'],
  spritebench_webgpu_expose_device: function(deviceId) {
    Module["spritebenchWebGpuDevice"] = WebGPU.mgrDevice.get(deviceId);
  },
});
