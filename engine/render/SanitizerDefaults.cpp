// Leak-checker defaults for sanitizer builds of every program that draws (the
// game, the tests, the tools). The system's graphics stack (Mesa's GL and EGL
// drivers, llvmpipe and the libraries they load) keeps allocations for the
// life of the process; these suppressions name only those libraries, never
// our code. Compiled into the program itself, they apply however it is
// started (CTest, a shell, a test that runs the game as a child process).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX\n"
           "leak:libGLdispatch\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libdrm\n"
           "leak:libglapi\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:dri\n"
           // The dynamic loader's and GLib's own bookkeeping, seen only
           // because thread-local storage is not scanned (below).
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           "leak:libglib\n"
           "leak:libSDL2\n";
}
// The leak check's scan of thread-local storage crashes the checker itself
// (the tracer catches a segfault) once the GL driver has been unloaded at
// the end of a drawing run; it skips thread-local storage instead. The game
// keeps no heap pointer only there.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0:use_tls=0"; }
#endif
