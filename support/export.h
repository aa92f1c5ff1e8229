#pragma once

// Marks what the executable exports to modules loaded into it. Executables that link fw_support
// are built with ENABLE_EXPORTS, so these symbols land in their dynamic symbol table.
#define FW_EXPORT __attribute__((visibility("default")))
