#pragma once
// The text of recorded OpenGL ES calls: enum names, bit masks, numbers and
// summaries of the memory a call reads, so that log lines compare as text.

#include <cstdint>
#include <string>

#include "engine/graphics/gl/GlHeaders.h"

namespace keld {

// The name of an enum ("GL_TEXTURE_2D"); hexadecimal ("0x8C00") when unknown.
// Core names are preferred to extension aliases of the same value.
std::string glEnumText(GLenum value);
// An enum by argument kind (GlFunctionList.h): 'e', 'k', 'd', 'r', 't'.
std::string glEnumText(char kind, GLenum value);
// glClear / glBlitFramebuffer bits ('c') and map access bits ('a'), joined
// with " | "; "0" when none.
std::string glBitsText(char kind, GLbitfield bits);
// The shortest text that reads back as the same float ("1", "0.5", "-0").
std::string glFloatText(GLfloat value);
std::string glBoolText(GLboolean value);
// A parameter value whose meaning depends on the parameter name: enums for
// texture wrap, filter, compare and swizzle parameters, numbers otherwise.
std::string glParameterText(GLenum pname, double value);

// Memory read or written by a call: "<N bytes 0xHHHHHHHH>" with the FNV-1a
// hash of the bytes, touching each byte once.
std::string glBytesText(const void* data, std::int64_t size);
std::uint32_t glBytesHash(const void* data, std::int64_t size, std::uint32_t hash = 2166136261u);
std::string glHashText(std::int64_t size, std::uint32_t hash);

// A quoted string as it appears in the log.
std::string glQuotedText(const char* text);

}  // namespace keld
