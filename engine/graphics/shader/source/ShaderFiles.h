#pragma once
// Shader source files of the bundle and the two caches over them. A shader
// named N is the text file N + ".vsh"; each file is read once per process
// and each shader file split once at its #include lines, so a permutation
// only repeats the preprocessing. The program never removes entries, so the
// texts and pieces handed out stay valid for the life of the process (only
// tests empty the caches, between shaders). Used on the
// game-and-render thread under the graphics lock; no lock of their own.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// The text of name + ".vsh" in the bundle up to its first zero byte, cached
// under the name. A file that cannot be read ends the program, with a log
// line that names it.
const std::string& readShaderFile(std::string_view name);
// The same, but null (and nothing cached) when the file cannot be read.
const std::string* findShaderFile(std::string_view name);

// The pieces of a shader file: the file's own text between include lines
// and the text of each included file, in order. An include line is a whole
// line `#include "name"` (leading blanks allowed); "[[INCLUDE_LIGHTING]]"
// names the file "_" + deferredLightShaderName(), any other name beginning
// with "[[" is dropped, and a line without its closing quote is dropped with
// a log line. Included files are used whole: their own include lines are not
// expanded. Every piece is a view of a text in the file cache.
std::vector<std::string_view> splitShaderIncludes(std::string_view shaderName);

// Shader name -> its pieces, filled by shaderSourcePieces.
using ShaderPieceCache = std::map<std::string, std::vector<std::string_view>, std::less<>>;
ShaderPieceCache& sourcePieceCache();
// The cached pieces of a shader, split on first use.
const std::vector<std::string_view>& shaderSourcePieces(std::string_view shaderName);

// Empties both caches, so the next look-up reads the bundle as it stands
// (a test that switched the bundle's root reads its own files again). Only
// while no shader holds pieces: every view handed out dangles after it.
void clearShaderFileCaches();

// The renderer's deferred light shader, whose file "[[INCLUDE_LIGHTING]]"
// includes; empty at start. The deferred-lighting pass sets
// "DL_DefaultLight" when it is empty, the game's boot-up object its own.
const std::string& deferredLightShaderName();
void setDeferredLightShaderName(std::string_view name);

}  // namespace keld
