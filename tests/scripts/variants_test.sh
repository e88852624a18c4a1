#!/usr/bin/env bash
# run.sh's variants as scripts/variants.sh reads them from the table of back ends: each variant's
# build, program and report as the README's table and run.sh's head give them, and no other variant.
set -uo pipefail
source "$1"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# variant, then preset, program and report; "-" for a variant there is not.
while read -r variant want_preset want_program want_report; do
  preset=- program=- report=-
  if resolve_variant "$variant"; then
    [[ $want_preset != - ]] || fail "$variant: resolved to $preset $program $report"
  else
    [[ $want_preset == - ]] || fail "$variant: not resolved"
  fi
  got="$preset $program $report"
  [[ $got == "$want_preset $want_program $want_report" ]] ||
    fail "$variant: $got, expected $want_preset $want_program $want_report"
done <<'CASES'
gl linux spritebench-gl TestData_OpenGL.txt
vulkan linux spritebench-vulkan TestData_Vulkan.txt
d3d9 windows spritebench-d3d9.exe TestData_DirectX9.txt
d3d11 windows spritebench-d3d11.exe TestData_DirectX11.txt
d3d12 windows spritebench-d3d12.exe TestData_DirectX12.txt
gl-windows windows spritebench-gl.exe TestData_OpenGL.txt
vulkan-windows windows spritebench-vulkan.exe TestData_Vulkan.txt
webgl web spritebench-webgl TestData_WebGL2.txt
webgpu web spritebench-webgpu TestData_WebGPU.txt
webgl-windows - - -
webgpu-windows - - -
d3d9-windows - - -
d3d12-windows - - -
opengl - - -
GL - - -
windows - - -
-windows - - -
CASES

names=$(variant_names)
[[ $names == "gl vulkan d3d9 d3d11 d3d12 gl-windows vulkan-windows webgl webgpu" ]] || fail "variant_names: $names"

if [[ $failures -ne 0 ]]; then exit 1; fi
echo "every variant resolves as documented"
