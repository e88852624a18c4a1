// Direct3D outside Windows: the throughput tool's rigs say where they are measured instead.
#include "perf/throughput/throughput_rig.h"
#include "platform/platform_error.h"

std::unique_ptr<ThroughputRig> OpenD3D9ThroughputRig(const ThroughputOptions& /*options*/) {
    throw PlatformError("Direct3D 9 is measured by the Windows build of this tool");
}

std::unique_ptr<ThroughputRig> OpenD3D11ThroughputRig(const ThroughputOptions& /*options*/) {
    throw PlatformError("Direct3D 11 is measured by the Windows build of this tool");
}

std::unique_ptr<ThroughputRig> OpenD3D12ThroughputRig(const ThroughputOptions& /*options*/) {
    throw PlatformError("Direct3D 12 is measured by the Windows build of this tool");
}
