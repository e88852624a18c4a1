// Direct3D outside Windows: the throughput tool's rigs say where they are measured instead.
#include <string>

#include "perf/throughput/throughput_rig.h"
#include "platform/backend_table.h"
#include "platform/platform_error.h"

ThroughputRig OpenDirect3DThroughputRig(const ThroughputOptions& options) {
    throw PlatformError(std::string(GraphicsDriverName(options.api)) +
                        " is measured by the Windows build of this tool");
}
