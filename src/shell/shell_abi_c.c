/* The boundary's header is plain C, usable by a module written in C: this file only has to
 * compile as C, with the project's warnings. */
#include "shell/shell_abi.h"

int talven_shell_abi_version_c(void) { return (int)TALVEN_SHELL_VERSION; }
