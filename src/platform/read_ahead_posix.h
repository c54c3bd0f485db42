// The POSIX backend's reader of files ahead (FileSystem::StartReadAhead).
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace talven {

// A reader keeping at most depth files in flight through the kernel's submission queue
// (io_uring), opening each as the backend's OpenRead does; none where this build or the
// running kernel has no such queue, or it refuses this process one.
std::unique_ptr<ReadAhead> StartQueuedReadAhead(int depth);

}  // namespace talven
