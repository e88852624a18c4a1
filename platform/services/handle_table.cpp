// The handle table's one failure: a handle that is not live or names an object of another type.
#include "platform/services/handle_table.h"

#include <string>

#include "platform/platform_error.h"

void HandleTable::ThrowNotA(Handle handle, const char* kindName) {
    throw PlatformError("handle " + std::to_string(handle) + " does not name a " + kindName);
}
