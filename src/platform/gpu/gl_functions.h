/*
 * Keeps one table of OpenGL functions and turns it into a struct with one pointer per function.
 * The table is a macro that applies a two-argument macro to each pair of pointer type and name, so
 * code that expands it cannot fall out of step with the fields. A context goes into load(), which
 * fills the pointers, and callers then use the fields like functions. The fields start as null, so
 * load() has to succeed before the first OpenGL call through them.
 */
#pragma once
// The OpenGL 3.3 core entry points the device calls, loaded by name through the context, so the
// program needs no link-time OpenGL library and works the same under SDL and EGL.

#include <GL/glcorearb.h>

#include <string>

#include "platform/video/gl_context.h"

namespace morvath::gpu {

// Each row pairs a pointer type from glcorearb.h with the function's name without its gl prefix,
// so X(PFNGLCLEARPROC, Clear) stands for glClear. The two halves must agree: an address looked up
// by name carries no signature, so a wrong type could compile and then call with the wrong
// arguments. A new row must name a function of OpenGL 3.3 core, or a context of that version may
// lack it and loading fails. Every row but the last ends in a backslash, and a // comment inside
// the list would swallow the rows after it.
#define MORVATH_GL_FUNCTIONS(X)                                                 \
    X(PFNGLGETERRORPROC, GetError)                                              \
    X(PFNGLGETSTRINGPROC, GetString)                                            \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                        \
    X(PFNGLENABLEPROC, Enable)                                                  \
    X(PFNGLDISABLEPROC, Disable)                                                \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                            \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                    \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                            \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                            \
    X(PFNGLCOLORMASKPROC, ColorMask)                                            \
    X(PFNGLVIEWPORTPROC, Viewport)                                              \
    X(PFNGLSCISSORPROC, Scissor)                                                \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                          \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                          \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                                      \
    X(PFNGLCLEARPROC, Clear)                                                    \
    X(PFNGLFINISHPROC, Finish)                                                  \
    X(PFNGLFLUSHPROC, Flush)                                                    \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                          \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                  \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                    \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                          \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                    \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                        \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                  \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                        \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                            \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                          \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                      \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                  \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                              \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                        \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                              \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                        \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)  \
    X(PFNGLCREATESHADERPROC, CreateShader)                                      \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                      \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                    \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                              \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                      \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                    \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                      \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                          \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                      \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                      \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                            \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                    \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                          \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                          \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                          \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                            \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                          \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                          \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                          \
    X(PFNGLBUFFERDATAPROC, BufferData)                                          \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                    \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                        \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)

// Holds plain function pointers and owns no OpenGL objects, so a copy works as well as the
// original and there is nothing to release. Calling through a null field is undefined behaviour,
// so the table is not fit for use after load() returns false. The calls act on the context current
// on the calling thread, whichever table they go through.
struct GlFunctions {
// Turns a row into a field: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear = nullptr; and
// because the semicolon is supplied here, the rows need no separators.
#define MORVATH_GL_MEMBER(type, name) type name = nullptr;
    // The fields come out in row order, so adding or moving rows changes the struct's layout and
    // code that includes this header has to be rebuilt. The helper macro is undefined right after,
    // while the list itself stays defined for code that includes the header.
    MORVATH_GL_FUNCTIONS(MORVATH_GL_MEMBER)
#undef MORVATH_GL_MEMBER

    // Loads every entry point; false with the first missing name in `missing`.
    bool load(const plat::GlContext& context, std::string& missing);
};

}  // namespace morvath::gpu
