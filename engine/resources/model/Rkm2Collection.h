#pragma once
// The model collection of the engine's model files: meshes are Rkm2Model,
// materials Rkm2Material. Reads the JSON form of a model (static meshes from
// index and channel arrays or generated planes) and finishes every load:
// skeleton links and bind matrices, the timeline on the meshes, a box of the
// whole model per key, material states and shadow data.
//
// Game-and-render thread only.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/data/Data.h"
#include "engine/resources/model/KeldModelCollection.h"

namespace keld {

class Data2;
class KeldModel;
class Rkm2Model;

class Rkm2Collection : public KeldModelCollection {
public:
    Rkm2Collection() = default;
    ~Rkm2Collection() override;

    // Re-reads from the file the vertex data of slots that hold neither CPU
    // data nor a GPU buffer (the skin slots come from "bone" and stay).
    void reloadVertexData() override;
    // reloadGeometry, then the silhouette data of volumetric shadows.
    void reloadShadowSource() override;
    // Builds the shadow geometry of meshes without it from positions and
    // indices re-read from the file.
    void reloadGeometry() override;
    // Reads `path` from the bundle: a JSON model ("rkm2json", any case) is
    // read and finished. False when the file does not open or its kind is
    // not one this reader takes.
    bool load(std::string_view path) override;
    // Reads an older (single-block) file from the stream's cursor; checked
    // as the chunked form is.
    bool loadLegacy(ReadStream& stream) override;
    // Writes the chunked form through a temporary file renamed over `path`.
    // False when a slot in use has no CPU data or nothing was written.
    bool write(std::string_view path) override;
    // The chunked form as bytes; empty when a slot in use has no CPU data.
    std::string writeToBytes() const;
    // Reads a model file held in memory (chunked or older) and finishes it. Every count
    // is checked against the bytes there are: false for a file that
    // disagrees with itself (what was read so far stays).
    bool loadFromBytes(const uint8_t* bytes, size_t size);
    // The side file of a model file: its final extension replaced by "xml".
    static std::string sideFileName(std::string_view path);
    // The slot a descriptor kind fills on that mesh; -1 for none.
    static int slotOfKind(int32_t kind, const KeldModel& mesh);
    Data* sideFileData() override { return &sideData; }
    void rescale(float scale) override;
    bool hasAttachment(std::string_view name) override;
    std::array<float, 3> dummyPosition(std::string_view name, float frame) override;
    std::array<float, 3> dummyTransform(std::string_view name, float rotationOut[3], float frame) override;
    std::array<float, 3> pointPosition(std::string_view name) override;
    void pointTransform(std::string_view name, float positionOut[3], float rotationOut[3]) override;
    int32_t textureSetCount() const override { return textureSets; }
    // The key box of the frame's key, times scale; zeros before finishLoad.
    void boundsAtFrame(float minOut[3], float maxOut[3], float frame, float scale) override;
    void convertToPickingMeshes() override;

    // --- The JSON form (Rkm2Json.cpp) -----------------------------------
    // Reads the document named `name` from the bundle and fills the collection.
    void loadJson();
    // Fills the collection from a parsed document. Objects with faces past
    // their vertices get no geometry; entries of the wrong type are skipped.
    void loadJson(const Data2& document);
    // Fills the mesh from a "plane" shape entry.
    void buildPlane(const Data2& shape, Rkm2Model& mesh);

    // --- The side file (Rkm2SideFile.cpp), from sideData -------------------
    // Shader names and light maps of the meshes that exist.
    void readRenderObjects();
    // Texture-set count, back-face culling, the materials with their maps,
    // texture-set alternatives and animation ranges; once per load, before
    // the meshes' descriptors are mapped to slots.
    void readMaterialSets();

    // The last step of every load.
    void finishLoad();

    Data sideData;
    // Per dummy (as dummyNames), its keys; dummyKeys point into them.
    std::vector<std::vector<float>> dummyKeyStore;
    // Per mesh, keyCount rows into the bounds records (mesh after mesh).
    std::vector<uint16_t> keyBoundsRows;
    // The bounds records of every mesh, one block the meshes point into.
    std::vector<float> boundsRecords;
    int32_t textureSets = 1;
    // Per key: min x, y, z, max x, y, z of the whole model.
    std::vector<float> keyBoxes;
    bool isJson = false;
    // Material textures were retained when assigned (not per texture set).
    bool retainMaterialTextures = false;

private:
    void loadJsonObject(const Data2& entry, Rkm2Model& mesh);
    void linkSkeleton();
    void computeKeyBoxes();
};

}  // namespace keld
