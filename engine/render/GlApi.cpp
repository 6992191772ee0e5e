#include "engine/render/GlApi.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

namespace eng {

bool GlApi::Load(std::string& error) {
#define PP_GL_LOAD(type, member, name)                                                  \
    member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                     \
    if (!member) {                                                                     \
        error = "the OpenGL context has no " #name;                                    \
        return false;                                                                  \
    }
    PP_GL_FUNCTIONS(PP_GL_LOAD)
#undef PP_GL_LOAD
    return true;
}

void GlApi::KeepDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    // Every library mapped now (the context has loaded its driver): reopened
    // with RTLD_NOLOAD (nothing new is loaded) and RTLD_NODELETE (never unmapped).
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name && info->dlpi_name[0])
                if (void* h = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace eng
