#pragma once
// What the engine's texture format codes 0-63 say about an upload, the same
// for every back end: which codes are compressed, depth or stencil, or
// luminance, the bytes per pixel a caller hands over, and the bytes of one
// level at a size.

#include <cstdint>

namespace keld {

// Codes 14 and up go through the compressed upload calls.
inline bool isCompressedUploadCode(int code) { return code >= 14; }
inline bool isDepthOrStencilCode(int code) { return code >= 61 && code <= 63; }
// Luminance (3) and luminance-alpha (5).
inline bool isLuminanceCode(int code) { return code == 3 || code == 5; }
// Bytes per pixel of the image a caller uploads for an uncompressed code
// (1-13); 0 for any other code.
int textureSourcePixelBytes(int code);
// Bytes of one level (one face or layer) of a code at a size: whole blocks
// of the compressed codes with the PVRTC minimum sizes, pixels times their
// bytes otherwise; -1 for a code without a size.
int64_t textureUploadByteCount(int code, int width, int height);

}  // namespace keld
