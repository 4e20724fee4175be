/*
 * Looks up each listed OpenGL entry point by its gl-prefixed name through the context.
 */
#include "platform/gpu/gl_functions.h"

namespace morvath::gpu {

bool GlFunctions::load(const plat::GlContext& context, std::string& missing) {
#define MORVATH_GL_LOAD(type, name)                                       \
    name = reinterpret_cast<type>(context.procAddress("gl" #name));       \
    if (name == nullptr) {                                                \
        missing = "gl" #name;                                             \
        return false;                                                     \
    }
    // The first null lookup returns with its name in missing, leaving earlier pointers set and
    // later ones untouched.
    MORVATH_GL_FUNCTIONS(MORVATH_GL_LOAD)
#undef MORVATH_GL_LOAD
    return true;
}

}  // namespace morvath::gpu
