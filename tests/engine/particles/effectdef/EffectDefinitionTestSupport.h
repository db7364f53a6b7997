#pragma once
// Effects configured from definition scenes of data files installed from
// text. Every test starts and ends with no data files and empty definition
// caches; log lines are captured.

#include <string>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/EffectTestSupport.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleEmitter.h"

namespace keld::testing {

inline std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A scene element of a data file.
inline std::string scene(const std::string& name, const std::string& body) {
    return "<scenes><name>" + name + "</name>" + body + "</scenes>";
}
// A reference to a scene of a file ("" for the current one), with more keys.
inline std::string reference(const std::string& file, const std::string& target, const std::string& keys = "") {
    return "<type>effect</type><file>" + file + "</file><scene>" + target + "</scene>" + keys;
}
// An emitter object named `name` with more keys.
inline std::string emitterObject(const std::string& name, const std::string& keys = "") {
    return "<objects type=\"particleemitter\"><name>" + name + "</name><lifeTime>1</lifeTime>" + keys + "</objects>";
}

class EffectDefinitionTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        emptyCaches();
        loggedLines().clear();
        setLogSink([](const std::string& line) { loggedLines().push_back(line); });
    }
    void TearDown() override {
        setLogSink(nullptr);
        EffectTest::TearDown();
        emptyCaches();
    }
    static void emptyCaches() {
        clearEffectDefinitionCache();
        releaseDefinitionCache();
        clearDataFiles();
    }
    // Installs a data file made of the scenes; the caches keyed by nodes
    // start again, as a replaced file's nodes may come back at old addresses.
    static void install(const std::string& file, const std::string& scenes) {
        clearEffectDefinitionCache();
        releaseDefinitionCache();
        ASSERT_TRUE(installDataFile(file, "<keld><version>3</version>" + scenes + "</keld>")) << file;
    }
    // The scene's node in the file (which stays current).
    static const Data& sceneNode(const std::string& file, const std::string& name) {
        loadDataFile(file);
        const Data* node = findDataFileScene(name);
        EXPECT_NE(node, nullptr) << file << " " << name;
        static const Data none;
        return node ? *node : none;
    }
    // A new effect configured from the scene.
    ProbeEffect* apply(const std::string& file, const std::string& name, int32_t lodLevel = 0) {
        ProbeEffect* e = effect();
        e->lodLevel = lodLevel;
        e->applyAttributes(sceneNode(file, name));
        return e;
    }
    static std::vector<std::string> childNames(const Effect& e) {
        std::vector<std::string> names;
        for (const auto& c : e.childEffects) names.push_back(c.get() ? c.get()->getName() : "(gone)");
        return names;
    }
    static int errorsLogged() {
        int n = 0;
        for (const auto& line : loggedLines()) n += line.find("reference chain") != std::string::npos;
        return n;
    }
};

}  // namespace keld::testing
