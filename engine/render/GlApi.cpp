#include "engine/render/GlApi.h"

#include <SDL.h>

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

}  // namespace eng
