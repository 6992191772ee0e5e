// The OpenGL entry points the renderer uses, fetched from the current context
// through SDL, so nothing links libGL directly. Only calls that exist in both
// OpenGL 3.3 core and OpenGL ES 3.0 are listed, which keeps the renderer
// portable to phones.
#pragma once

#include <SDL_opengl.h>

#include <string>

namespace eng {

// The OpenGL 1.x entry points have no pointer types in the extension header.
namespace gl1 {
using GetString = const GLubyte*(APIENTRY*)(GLenum);
using GetIntegerv = void(APIENTRY*)(GLenum, GLint*);
using GetError = GLenum(APIENTRY*)();
using Cap = void(APIENTRY*)(GLenum);
using Viewport = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei);
using ClearColor = void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
using ClearStencil = void(APIENTRY*)(GLint);
using Clear = void(APIENTRY*)(GLbitfield);
using ColorMask = void(APIENTRY*)(GLboolean, GLboolean, GLboolean, GLboolean);
using StencilFunc = void(APIENTRY*)(GLenum, GLint, GLuint);
using StencilOp = void(APIENTRY*)(GLenum, GLenum, GLenum);
using StencilMask = void(APIENTRY*)(GLuint);
using PixelStorei = void(APIENTRY*)(GLenum, GLint);
using ReadPixels = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
using GenTextures = void(APIENTRY*)(GLsizei, GLuint*);
using DeleteTextures = void(APIENTRY*)(GLsizei, const GLuint*);
using BindTexture = void(APIENTRY*)(GLenum, GLuint);
using TexImage2D = void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
using TexSubImage2D = void(APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
using TexParameteri = void(APIENTRY*)(GLenum, GLenum, GLint);
using DrawElements = void(APIENTRY*)(GLenum, GLsizei, GLenum, const void*);
using Finish = void(APIENTRY*)();
}  // namespace gl1

// A table of function pointers, one per OpenGL call, filled by Load and called by the backend as
// gl.Name(...). A new object holds only nulls, and calling a member before Load has returned true
// would jump through a null pointer. Load stops at the first name it cannot find, so after a
// failure the members above that row are set and the ones from it on are still null; ~GlBackend
// relies on this when it tests DeleteProgram. The pointers are looked up with a context current,
// and the calls need a current context as well.
struct GlApi {
#define PP_GL_FUNCTIONS(X)                                                              \
    X(gl1::GetString, GetString, glGetString)                                      \
    X(gl1::GetIntegerv, GetIntegerv, glGetIntegerv)                                \
    X(gl1::GetError, GetError, glGetError)                                         \
    X(gl1::Finish, Finish, glFinish)                                               \
    X(gl1::Cap, Enable, glEnable)                                               \
    X(gl1::Cap, Disable, glDisable)                                            \
    X(gl1::Viewport, Viewport, glViewport)                                         \
    X(gl1::ClearColor, ClearColor, glClearColor)                                   \
    X(gl1::ClearStencil, ClearStencil, glClearStencil)                             \
    X(gl1::Clear, Clear, glClear)                                                  \
    X(gl1::ColorMask, ColorMask, glColorMask)                                      \
    X(gl1::StencilFunc, StencilFunc, glStencilFunc)                                \
    X(gl1::StencilOp, StencilOp, glStencilOp)                                      \
    X(gl1::StencilMask, StencilMask, glStencilMask)                                \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)              \
    X(gl1::PixelStorei, PixelStorei, glPixelStorei)                                \
    X(gl1::ReadPixels, ReadPixels, glReadPixels)                                   \
    X(gl1::GenTextures, GenTextures, glGenTextures)                                \
    X(gl1::DeleteTextures, DeleteTextures, glDeleteTextures)                       \
    X(gl1::BindTexture, BindTexture, glBindTexture)                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                          \
    X(gl1::TexImage2D, TexImage2D, glTexImage2D)                                   \
    X(gl1::TexSubImage2D, TexSubImage2D, glTexSubImage2D)                          \
    X(gl1::TexParameteri, TexParameteri, glTexParameteri)                          \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)                       \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                   \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                          \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                   \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                    \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)           \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)        \
    X(gl1::DrawElements, DrawElements, glDrawElements)                             \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                          \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                 \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                          \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)              \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                          \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)           \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                      \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                 \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                    \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                    \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D)     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)        \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage)        \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)

// Turns a row into one data member and ignores its third argument, the GL name. The row for
// glClear becomes gl1::Clear Clear = nullptr; where type and member share a name, so the gl1:: in
// front keeps the type reachable once the member is declared. The semicolon belongs to the macro,
// since the rows stand side by side with no separator. The nullptr gives a failed Load a defined
// state to test, where an uninitialised pointer would hold garbage and could pass the check in
// ~GlBackend.
#define PP_GL_MEMBER(type, member, name) type member = nullptr;
    // Expands to the member declarations, in the order of the rows. Load walks the same list in
    // the same order, so the two cannot drift apart, and the missing function it reports is the
    // topmost one in the list. As these are plain pointers, copying a GlApi copies addresses and
    // owns nothing; GlBackend still keeps one shared table, and its Registry points at that one so
    // that textures can delete themselves through it. PP_GL_MEMBER is removed right after use,
    // which leaves only the list itself defined for files that include this header.
    PP_GL_FUNCTIONS(PP_GL_MEMBER)
#undef PP_GL_MEMBER

    // Fetches every entry point from the current context. False with the
    // name of the first missing one in `error`.
    bool Load(std::string& error);

    // Sanitizer builds only: keeps the loaded GL/EGL driver mapped until the
    // process ends, so LeakSanitizer can name the driver's own leaks (and
    // engine/render/SanitizerDefaults.cpp suppresses them) instead of reporting frames of an
    // unloaded module. Call once a GL context exists. No effect otherwise.
    static void KeepDriverLoaded();
};

}  // namespace eng
