#pragma once
// Every OpenGL ES entry point of the back end, once. Each row is
//   X(name, pointer type, version, extension, argument kinds)
// where version is the lowest OpenGL ES version (times ten) whose core has
// the function and extension names the ES 2 extension that brings it (null for
// core functions). A function is there on a context of that version or more,
// or when the extension is listed.
//
// Argument kinds, one letter per argument, then '>' and the result's kind:
//   e enum   k blend factor or stencil operation (0 GL_ZERO, 1 GL_ONE)
//   d primitive mode   r error code (0 GL_NO_ERROR)   t enum passed as GLint
//   i signed integer   u unsigned integer or name   x pointer-sized integer
//   f float   b boolean   c buffer bits of glClear and glBlitFramebuffer
//   a map access bits   o offset passed as a pointer
//   q a value whose meaning depends on the parameter name before it
//   p memory or text that the call reads or writes
// The recording GL writes its log lines from these kinds.

#include "engine/graphics/gl/GlHeaders.h"

// clang-format off
#define KELD_GL_FUNCTIONS(X) \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC, 20, nullptr, "e") \
    X(glAttachShader, PFNGLATTACHSHADERPROC, 20, nullptr, "uu") \
    X(glBindBuffer, PFNGLBINDBUFFERPROC, 20, nullptr, "eu") \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, 20, nullptr, "eu") \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC, 20, nullptr, "eu") \
    X(glBindTexture, PFNGLBINDTEXTUREPROC, 20, nullptr, "eu") \
    X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC, 20, nullptr, "ee") \
    X(glBlendFunc, PFNGLBLENDFUNCPROC, 20, nullptr, "kk") \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, 20, nullptr, "kkkk") \
    X(glBufferData, PFNGLBUFFERDATAPROC, 20, nullptr, "expe") \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC, 20, nullptr, "exxp") \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC, 20, nullptr, "e>e") \
    X(glClear, PFNGLCLEARPROC, 20, nullptr, "c") \
    X(glClearColor, PFNGLCLEARCOLORPROC, 20, nullptr, "ffff") \
    X(glColorMask, PFNGLCOLORMASKPROC, 20, nullptr, "bbbb") \
    X(glCompileShader, PFNGLCOMPILESHADERPROC, 20, nullptr, "u") \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC, 20, nullptr, "eieiiiip") \
    X(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, 20, nullptr, "eiiiiieip") \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC, 20, nullptr, ">u") \
    X(glCreateShader, PFNGLCREATESHADERPROC, 20, nullptr, "e>u") \
    X(glCullFace, PFNGLCULLFACEPROC, 20, nullptr, "e") \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC, 20, nullptr, "ip") \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC, 20, nullptr, "ip") \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC, 20, nullptr, "u") \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC, 20, nullptr, "ip") \
    X(glDeleteShader, PFNGLDELETESHADERPROC, 20, nullptr, "u") \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC, 20, nullptr, "ip") \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC, 20, nullptr, "e") \
    X(glDepthMask, PFNGLDEPTHMASKPROC, 20, nullptr, "b") \
    X(glDepthRangef, PFNGLDEPTHRANGEFPROC, 20, nullptr, "ff") \
    X(glDetachShader, PFNGLDETACHSHADERPROC, 20, nullptr, "uu") \
    X(glDisable, PFNGLDISABLEPROC, 20, nullptr, "e") \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC, 20, nullptr, "u") \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC, 20, nullptr, "dii") \
    X(glDrawElements, PFNGLDRAWELEMENTSPROC, 20, nullptr, "dieo") \
    X(glEnable, PFNGLENABLEPROC, 20, nullptr, "e") \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, 20, nullptr, "u") \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC, 20, nullptr, "eeeu") \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC, 20, nullptr, "eeeui") \
    X(glGenBuffers, PFNGLGENBUFFERSPROC, 20, nullptr, "ip") \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC, 20, nullptr, "ip") \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC, 20, nullptr, "ip") \
    X(glGenTextures, PFNGLGENTEXTURESPROC, 20, nullptr, "ip") \
    X(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC, 20, nullptr, "uuipppp") \
    X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC, 20, nullptr, "uuipppp") \
    X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC, 20, nullptr, "up>i") \
    X(glGetError, PFNGLGETERRORPROC, 20, nullptr, ">r") \
    X(glGetFloatv, PFNGLGETFLOATVPROC, 20, nullptr, "ep") \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC, 20, nullptr, "ep") \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC, 20, nullptr, "uipp") \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC, 20, nullptr, "uep") \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC, 20, nullptr, "uipp") \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC, 20, nullptr, "uep") \
    X(glGetString, PFNGLGETSTRINGPROC, 20, nullptr, "e>p") \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC, 20, nullptr, "up>i") \
    X(glLineWidth, PFNGLLINEWIDTHPROC, 20, nullptr, "f") \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC, 20, nullptr, "u") \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC, 20, nullptr, "ei") \
    X(glReadPixels, PFNGLREADPIXELSPROC, 20, nullptr, "iiiieep") \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC, 20, nullptr, "eeii") \
    X(glScissor, PFNGLSCISSORPROC, 20, nullptr, "iiii") \
    X(glShaderSource, PFNGLSHADERSOURCEPROC, 20, nullptr, "uipp") \
    X(glStencilFunc, PFNGLSTENCILFUNCPROC, 20, nullptr, "eiu") \
    X(glStencilMask, PFNGLSTENCILMASKPROC, 20, nullptr, "u") \
    X(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC, 20, nullptr, "ekkk") \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC, 20, nullptr, "eitiiieep") \
    X(glTexParameterf, PFNGLTEXPARAMETERFPROC, 20, nullptr, "eeq") \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC, 20, nullptr, "eeq") \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC, 20, nullptr, "eiiiiieep") \
    X(glUniform1f, PFNGLUNIFORM1FPROC, 20, nullptr, "if") \
    X(glUniform1i, PFNGLUNIFORM1IPROC, 20, nullptr, "ii") \
    X(glUniform1iv, PFNGLUNIFORM1IVPROC, 20, nullptr, "iip") \
    X(glUniform2fv, PFNGLUNIFORM2FVPROC, 20, nullptr, "iip") \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC, 20, nullptr, "iip") \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC, 20, nullptr, "iip") \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC, 20, nullptr, "iibp") \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC, 20, nullptr, "iibp") \
    X(glUseProgram, PFNGLUSEPROGRAMPROC, 20, nullptr, "u") \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC, 20, nullptr, "uiebio") \
    X(glViewport, PFNGLVIEWPORTPROC, 20, nullptr, "iiii") \
    X(glBindBufferRange, PFNGLBINDBUFFERRANGEPROC, 30, nullptr, "euuxx") \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC, 30, nullptr, "u") \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC, 30, nullptr, "iiiiiiiice") \
    X(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, 30, nullptr, "eiiiiiiieip") \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC, 30, nullptr, "ip") \
    X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC, 30, nullptr, "diii") \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC, 30, nullptr, "ip") \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC, 30, nullptr, "dieoi") \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC, 30, nullptr, "ip") \
    X(glGetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, 30, nullptr, "uuipp") \
    X(glGetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC, 30, nullptr, "uuep") \
    X(glGetIntegeri_v, PFNGLGETINTEGERI_VPROC, 30, nullptr, "eup") \
    X(glGetStringi, PFNGLGETSTRINGIPROC, 30, nullptr, "eu>p") \
    X(glGetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC, 30, nullptr, "up>u") \
    X(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC, 30, nullptr, "eip") \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC, 30, nullptr, "exxa>p") \
    X(glReadBuffer, PFNGLREADBUFFERPROC, 30, nullptr, "e") \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, 30, nullptr, "eieii") \
    X(glTexStorage2D, PFNGLTEXSTORAGE2DPROC, 30, nullptr, "eieii") \
    X(glTexStorage3D, PFNGLTEXSTORAGE3DPROC, 30, nullptr, "eieiii") \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC, 30, nullptr, "eiiiiiiieep") \
    X(glUniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC, 30, nullptr, "uuu") \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC, 30, nullptr, "e>b") \
    X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC, 30, nullptr, "uu") \
    X(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC, 30, nullptr, "uieio") \
    X(glBindVertexArrayOES, PFNGLBINDVERTEXARRAYOESPROC, 0, "GL_OES_vertex_array_object", "u") \
    X(glDeleteVertexArraysOES, PFNGLDELETEVERTEXARRAYSOESPROC, 0, "GL_OES_vertex_array_object", "ip") \
    X(glGenVertexArraysOES, PFNGLGENVERTEXARRAYSOESPROC, 0, "GL_OES_vertex_array_object", "ip") \
    X(glMapBufferOES, PFNGLMAPBUFFEROESPROC, 0, "GL_OES_mapbuffer", "ee>p") \
    X(glUnmapBufferOES, PFNGLUNMAPBUFFEROESPROC, 0, "GL_OES_mapbuffer", "e>b") \
    X(glDiscardFramebufferEXT, PFNGLDISCARDFRAMEBUFFEREXTPROC, 0, "GL_EXT_discard_framebuffer", "eip") \
    X(glResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, 0, \
      "GL_APPLE_framebuffer_multisample", "") \
    X(glDebugMessageCallbackKHR, PFNGLDEBUGMESSAGECALLBACKKHRPROC, 0, "GL_KHR_debug", "pp") \
    X(glDebugMessageControlKHR, PFNGLDEBUGMESSAGECONTROLKHRPROC, 0, "GL_KHR_debug", "eeeipb")
// clang-format on
