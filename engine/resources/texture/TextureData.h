#pragma once
// One texture by name. A load asks the variant choice which file of the name
// fits the device (format, display scale, quality, cube faces), reads it
// with the matching reader and uploads its levels into a renderer texture.
// The texture counts its uses, keeps the list of the objects that draw with
// it and tells them when it arrives or goes. Textures are shared through the
// registry (the static operations below); two process-wide textures stand
// apart from it: emptyTexture, the "no texture" every display object starts
// with, and noiseNormals, which the lighting passes sample.
//
// Everything runs on the game-and-render thread; every creation, definition,
// upload and release of GPU storage holds the graphics lock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/TextureImage.h"
#include "engine/files/TextureVariants.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/texture/TextureRenderSource.h"

namespace keld {

class FontSheet;
class KdTexture;
class RenderPassTexture;
class TextureUser;

// A request to draw a display object into a texture once, and maybe save
// the picture in the documents folder.
struct RenderToTextureRequest {
    bool pending = false;
    // The display object is destroyed (deferred) once drawn.
    bool destroySourceWhenDone = false;
    std::unique_ptr<TextureRenderSource> source;
    // Empty: no file; ".png", ".bmp" or ".jpg" in any case picks the kind.
    std::string outputFile;
    // This frame's pass, between begin and end.
    RenderPassTexture* pass = nullptr;
    // What the target is cleared to before drawing: red, green, blue 0-255,
    // alpha 0-1. Kept from one request to the next.
    int32_t clearRed = 0, clearGreen = 0, clearBlue = 0;
    float clearAlpha = 0.0f;
};

class TextureData : public ResourceFile {
public:
    // The users, chained through their own links.
    struct UserList {
        TextureUser* first = nullptr;
        TextureUser* last = nullptr;
        int32_t count = 0;
    };

    // A renderer texture from the current factory (made at the first load
    // when no renderer exists yet); the empty name stands for the driver's
    // default texture, which is never defined, uploaded or released here.
    explicit TextureData(std::string name);
    // Releases the storage, tells the users, dispatches UNLOADED and hands
    // the renderer texture to the deferred release.
    ~TextureData() override;

    // Loads by name. True when the texture is ready afterwards: at once,
    // without a log line, when it already was.
    virtual bool load();
    // Frees the GPU storage and tells the users and listeners; `loaded` stays.
    virtual void unload();
    virtual bool reload();
    virtual void releaseGpuResources();
    // Loads again when in use or persistent.
    virtual void restoreGpuResources();

    // One more use; loads when not ready; a transient texture stops being
    // persistent here.
    void retain();
    // One use less; the last release of a texture that is not persistent
    // clears `loaded` and unloads.
    void release();
    void setTransient(bool flag);

    // Appends a user unless it is listed already; removes a listed one.
    void addUser(TextureUser* user);
    void removeUser(TextureUser* user);
    const UserList& users() const { return users_; }

    void setClampToEdge();
    void setRepeat();

    // --- Readers: the file of loadOptions into the texture, as a plain
    // texture (face -1) or into cube face 0-5. False when the file cannot be
    // read, is refused, or does not fit what an earlier face defined.
    bool loadPngOrJpeg(int face);
    bool loadPvr(int face);
    bool loadKtx(int face);
    bool loadDds(int face);

    // Fills the texture from a buffer the caller keeps: an rkmi container,
    // a PNG or JPEG file, or raw pixels of format 1, 7, 8 or 9 of width x
    // height (for format 9 the alpha bytes of the caller's buffer are set to
    // 255). Never fails: anything else becomes a white 4 x 4 picture. Does
    // nothing when the texture is ready.
    void loadFromMemory(void* data, int64_t size, int32_t pixelFormat, int32_t width, int32_t height);

    // The renderer texture; the driver's default texture for the empty name
    // (null without a driver).
    KdTexture* texture() const;
    bool isReady() const;
    // The texture as a bitmap font's sheet: made on first use, gone with the
    // texture. Bitmap fonts acquire their sheets through the registry.
    FontSheet* fontSheet();

    // --- Registry: textures shared by name --------------------------------
    // Names are normalised to the file name without directories and
    // extension: "ui/button.png", "button.pvr" and "button" share one entry.
    static TextureData* find(std::string_view name);
    // The entry (loaded again when not ready), or a new texture registered
    // after a successful first load; null for "" and a failed first load.
    static TextureData* getOrLoad(std::string_view name);
    // getOrLoad, then retain.
    static TextureData* acquire(std::string_view name);
    // getOrLoad and mark persistent; nothing once quit was requested.
    static void preload(std::string_view name);
    // emptyTexture for ""; the entry; or a new, unloaded, registered texture.
    static TextureData* getOrCreate(std::string_view name);
    // Fills the entry of the name (made and registered when missing) from
    // memory and marks it persistent.
    static void loadWithOptions(std::string_view name, void* data, int64_t size, int32_t pixelFormat, int32_t width,
                                int32_t height);
    // A registered, persistent texture stops being persistent and unloads
    // when unused.
    static void dropPersistence(std::string_view name);
    // Textures that render a layer into themselves, in request order;
    // POST_UPDATE unloads those nobody uses. A request adds its texture.
    static std::vector<TextureData*>& renderTargetTextures();

    // --- Render to texture ----------------------------------------------
    // Sets the renderer texture up as an RGBA8 render target of the size
    // that is also sampled; false without a renderer texture or a size.
    bool makeRenderTarget(int32_t width, int32_t height);
    // The source is drawn into the texture in the next frame's draw phase
    // (once); the file, when named, is written in the documents folder. A
    // request still pending is replaced.
    void requestRenderToTexture(std::unique_ptr<TextureRenderSource> source, std::string outputFile = {},
                                bool destroySourceWhenDone = false);
    // The frame's start: makes the pass for this texture, names its file,
    // has the source link its queues into it and fill them. Nothing unless
    // pending with a source.
    void beginRenderToTexture();
    // The clear colour of this and later requests (red, green, blue 0-255,
    // alpha 0-1); a pass already made keeps its own.
    void setRenderClearColor(int32_t red, int32_t green, int32_t blue, float alpha);
    // After the pass's finish step: the source's queues leave it, the pass
    // is deleted, the source destroyed when asked and forgotten; the request
    // is no longer pending.
    void endRenderToTexture();
    const RenderToTextureRequest& renderRequest() const { return renderRequest_; }

    // --- Process-wide textures -------------------------------------------
    // The texture of the empty name: one object from the first call on, so
    // objects made before graphics compare against the same one. Never
    // loaded, retained or released.
    static TextureData* emptyTexture();
    // "_kd_noise_normals": 1024 x 1024 RGBA of random unit directions in the
    // plane. Made on the graphics-ready event once textures are in use, or
    // by the first texture made after it; null before.
    static TextureData* noiseNormals();

    TextureLoadOptions loadOptions;
    bool persistent = false;
    // Filled from memory: loading by name refuses.
    bool fromMemory = false;
    int32_t useCount = 0;
    // Width of the storage; width texture coordinates are divided by; width
    // of the picture inside (0: uvWidth). Only pictures are padded, so only
    // there do they differ.
    int32_t textureWidth = 0;
    int32_t uvWidth = 0;
    int32_t imageWidth = 0;
    int32_t textureHeight = 0;
    int32_t uvHeight = 0;
    int32_t imageHeight = 0;
    // Display scale of the chosen variant: 1, 2, 3 or 4.
    float scale = 1.0f;
    // Persistence ends as soon as the texture is in use.
    bool transient = false;

private:
    // A texture that goes while its pass is in this frame's list takes the
    // pass out and ends the request.
    void dropRenderRequest();
    bool loadCubeMap();
    bool loadPlain();
    bool readVariant(int face);
    // Defines the storage (kind by face) when nothing is uploaded yet, or
    // checks that it is what an earlier face defined. False without a
    // renderer texture or when the storage differs.
    bool prepareStorage(int face, int16_t pixelFormat, int32_t width, int32_t height, int32_t levels);
    // Defines (the format must be one the device samples) or checks the
    // storage, then uploads every level, decoded in software when marked.
    bool uploadLevels(const TextureImage& image, int face);
    void uploadPicture(const DecodedImage& image, int face);
    void setSizes(int32_t width, int32_t height);
    void finishLoad();
    // The renderer texture, made from the current factory when missing.
    KdTexture* ensureTexture();

    KdTexture* texture_ = nullptr;
    RenderToTextureRequest renderRequest_;
    UserList users_;
    std::unique_ptr<FontSheet> fontSheet_;
};

}  // namespace keld
