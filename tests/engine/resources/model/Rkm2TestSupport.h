#pragma once
// Model-file collections read from JSON documents on the recording back end.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "ModelTestSupport.h"
#include "engine/data/Data2.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Material.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld::testing {

class Rkm2Test : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        std::map<std::string, Bytes> files;
        for (const char* name : {"a", "b", "c", "d"}) files[std::string(name) + ".png"] = pngFile(4, 4);
        useBundle(files);
    }
    // The collection read from the document and finished.
    // `before` runs between reading and finishing.
    std::unique_ptr<Rkm2Collection> read(const std::string& json,
                                         const std::function<void(Rkm2Collection&)>& before = {}) {
        auto c = std::make_unique<Rkm2Collection>();
        c->name = "test.rkm2json";
        Data2 document;
        EXPECT_TRUE(document.parse(json)) << json;
        c->loadJson(document);
        if (before) before(*c);
        c->finishLoad();
        return c;
    }
    static Rkm2Model& mesh(Rkm2Collection& c, size_t i) { return *static_cast<Rkm2Model*>(c.meshes.at(i)); }
    static const int16_t* positions(const KeldModel& m) {
        return reinterpret_cast<const int16_t*>(m.attributes[KeldModel::kSlotPosition].data);
    }
    static const int8_t* bytes(const KeldModel& m, int slot) {
        return reinterpret_cast<const int8_t*>(m.attributes[size_t(slot)].data);
    }
    static const uint16_t* indices(const KeldModel& m) {
        return static_cast<const uint16_t*>(m.indexBuffer->data());
    }
};

// Little-endian runs of values, as the model file stores them.
inline std::string ints(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values) out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}
inline std::string u16s(std::initializer_list<uint16_t> values) {
    std::string out;
    for (uint16_t v : values) out.append(reinterpret_cast<const char*>(&v), 2);
    return out;
}
inline std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

}  // namespace keld::testing
