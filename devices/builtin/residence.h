#pragma once

namespace builtin {

// Keeps this library loaded until the process ends, whoever unloads it: at exit its log thread
// may still be writing, and on Windows an unload would join that thread inside the loader's
// lock. On Linux the linker's -z nodelete does it.
void stayLoaded();

} // namespace builtin
