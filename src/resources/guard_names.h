// The names of the guards that the programs hold and probe, shared by the dialog, which
// probes the viewer's, and the viewer, which holds it.
#pragma once

namespace talven {

// Held by the viewer while it shows a report; probed, never kept, by the dialog's launch.
inline constexpr char kViewerGuard[] = "VESTORIA_PROGRAM_CHECK_VIEWER";

}  // namespace talven
