// Direct3D 9 outside Windows: the throughput tool's rig says where it is measured instead.
#include "perf/throughput/throughput_rig.h"
#include "platform/platform_error.h"

std::unique_ptr<ThroughputRig> OpenD3D9ThroughputRig(const ThroughputOptions& /*options*/) {
    throw PlatformError("Direct3D 9 is measured by the Windows build of this tool");
}
