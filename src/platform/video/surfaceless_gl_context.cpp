/*
 * Opens Mesa's surfaceless EGL display and makes a core context on it that is bound with no
 * surface at all. Creation checks each needed extension before relying on it, and a failure undoes
 * what was already opened. The finished object is already current on the calling thread, and its
 * destructor unbinds it before tearing down the display.
 */
#include "platform/video/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace morvath::plat {
namespace {

// Matches whole names in a space-separated list, since strstr alone also finds a name inside a
// longer one. Looking for "EGL_A" in "EGL_A_B EGL_A", the first hit is followed by '_' and is
// skipped; the second ends the list and counts.
bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        // The test for the list's start comes first, so at[-1] is never read before the list.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// eglGetError also resets the code, so this must run before cleanup calls. When only an extension
// is absent, EGL itself has not failed and the number is 12288, EGL_SUCCESS.
void setError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text + " (EGL error " + std::to_string(eglGetError()) + ")";
}

}  // namespace

std::unique_ptr<SurfacelessGlContext> SurfacelessGlContext::create(PixelSize size, std::string* error) {
    // Without client extension support this query gives null, which hasExtension takes as not
    // found.
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        setError(error, "EGL has no surfaceless platform");
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        setError(error, "EGL lacks eglGetPlatformDisplayEXT");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        setError(error, "EGL cannot open the surfaceless display");
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // The first extension allows binding without a surface, the second allows creating a context
    // without choosing a config.
    if (!hasExtension(extensions, "EGL_KHR_surfaceless_context") ||
        !hasExtension(extensions, "EGL_KHR_no_config_context") || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        setError(error, "EGL cannot make configless surfaceless OpenGL contexts");
        eglTerminate(display);
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        setError(error, "EGL cannot make an OpenGL 3.3 core context");
        eglTerminate(display);
        return nullptr;
    }
    // Once the handles are stored, the destructor does the cleanup, including when makeCurrent
    // fails below.
    std::unique_ptr<SurfacelessGlContext> made(new SurfacelessGlContext());
    made->display_ = display;
    made->context_ = context;
    made->size_ = size;
    if (!made->makeCurrent()) {
        setError(error, "EGL cannot make the context current");
        return nullptr;
    }
    return made;
}

SurfacelessGlContext::~SurfacelessGlContext() {
    if (display_ == nullptr) return;
    // EGL puts off destroying a context that is still current, so it is unbound first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) eglDestroyContext(display_, context_);
    eglTerminate(display_);
    eglReleaseThread();
}

void* SurfacelessGlContext::procAddress(const char* name) const {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

bool SurfacelessGlContext::makeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace morvath::plat
