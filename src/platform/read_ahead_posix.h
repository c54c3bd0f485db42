// The POSIX backend's reader of files ahead (FileSystem::StartReadAhead).
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace talven {

// A reader keeping at most depth files in flight through the kernel's submission queue
// (io_uring), opening each as the backend's OpenRead does; none where this build or the
// running kernel has no such queue, or it refuses this process one.
std::unique_ptr<ReadAhead> StartQueuedReadAhead(int depth);

// FileSystem::OpenRead's open of a regular file (the path looked at with lstat first, never
// opened unless it is a regular file or a link to one), as a descriptor into *fd (-1 on
// failure).
Status OpenRegularFile(const char* path, int* fd, FileFacts* facts);

}  // namespace talven
