// References to references: each level applies its overrides over the one it
// names, a chain is followed at most 16 references deep and never back to a
// node, and names resolve in the file of the level that names them.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "EffectDefinitionTestSupport.h"
#include "engine/display/AnimatedValue.h"

namespace {

using namespace keld;
using namespace keld::testing;
using ReferenceChain = EffectDefinitionTest;

// Scenes c0 -> c1 -> ... -> c<references>, the last an object list; level i
// sets "r" to i, level 0 also "a".
std::string chain(int references) {
    const auto name = [](int i) { return std::string("c").append(std::to_string(i)); };
    std::string scenes = scene("c0", reference("", "c1", "<a>0.5</a><r>0</r>"));
    for (int i = 1; i < references; ++i) {
        const std::string rotation = std::string("<r>").append(std::to_string(i)).append("</r>");
        scenes.append(scene(name(i), reference("", name(i + 1), rotation)));
    }
    return scenes.append(scene(name(references), emitterObject("end")));
}

TEST_F(ReferenceChain, DepthLimit) {
    const struct {
        int references;
        bool reachesTheList;
    } rows[] = {{1, true}, {15, true}, {16, true}, {17, false}, {40, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.references);
        install("fx", chain(row.references));
        loggedLines().clear();
        ProbeEffect* e = apply("fx", "c0");
        EXPECT_EQ(e->childEffects.size(), row.reachesTheList ? 1u : 0u);
        EXPECT_EQ(errorsLogged(), row.reachesTheList ? 0 : 1);
        if (!row.reachesTheList) {
            ASSERT_EQ(loggedLines().size(), 1u);
            // The error names the scene where the chain stopped.
            EXPECT_NE(loggedLines()[0].find("c17"), std::string::npos) << loggedLines()[0];
        }
        // Every level that was applied set its overrides, the outermost last.
        EXPECT_FLOAT_EQ(e->rotationZ, 0.0f);
        EXPECT_FLOAT_EQ(e->alpha, 0.5f);
        EXPECT_TRUE(e->isRunning());
    }
}

TEST_F(ReferenceChain, CyclesEndWithTheOverridesApplied) {
    const struct {
        const char* name;
        std::string scenes;
        int records;
    } rows[] = {
        {"self", scene("a", reference("", "a", "<a>0.5</a><y>1</y>")), 1},
        {"mutual", scene("a", reference("", "b", "<a>0.5</a><y>1</y>")) + scene("b", reference("", "a", "<sx>2</sx>")), 2},
        {"into a loop", scene("a", reference("", "b", "<a>0.5</a><y>1</y>")) + scene("b", reference("", "c", "<sx>2</sx>")) +
                            scene("c", reference("", "b")),
         3},
        {"across files", scene("a", reference("other", "b", "<a>0.5</a><sx>2</sx><y>1</y>")), 2},
    };
    install("other", scene("b", reference("fx", "a")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        install("fx", row.scenes);
        loggedLines().clear();
        // Each node of the loop is applied once: "a" reads its "y" once.
        static int reads;
        reads = 0;
        const ReadAnimatedValueHook previous = setReadAnimatedValueHook(
            [](int32_t, std::string_view, DisplayObject*, float*) { return float(++reads); });
        ProbeEffect* e = apply("fx", "a");
        setReadAnimatedValueHook(previous);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(effectDefinitionCacheSize(), size_t(row.records));
        EXPECT_EQ(errorsLogged(), 1);
        EXPECT_FLOAT_EQ(e->alpha, 0.5f);
        EXPECT_FLOAT_EQ(e->scaleX, row.records > 1 ? 2.0f : 1.0f);
        EXPECT_TRUE(e->isRunning());
        EXPECT_EQ(currentDataFileName(), "fx.keld");
    }
}

TEST_F(ReferenceChain, LongChainReadOnASmallStack) {
    // Reading level by level on its own call would need far more stack than
    // the thread has: 128 bytes a level, less than any reading call takes.
    // (The file's scenes are found one by one, so the chain's time grows
    // with its square.)
    constexpr int kLevels = 512;
    install("fx", chain(kLevels));
    const Data& top = sceneNode("fx", "c0");
    struct Job {
        const Data* node;
        const EffectDefinition* record = nullptr;
    } job{&top};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kLevels * 128);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* arg) -> void* {
                      auto* j = static_cast<Job*>(arg);
                      j->record = &getEffectDefinition(*j->node);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_NE(job.record, nullptr);
    EXPECT_EQ(effectDefinitionCacheSize(), size_t(kLevels + 1));
    EXPECT_EQ(getEffectDefinition(*job.record->referenced).scene, "c2");
}

TEST_F(ReferenceChain, NamesResolveInTheFileOfTheirLevel) {
    // "b" in file two names "c" with no file: it is the "c" of file two, not of
    // the file the chain started in.
    install("one", scene("a", reference("two", "b")) + scene("c", emitterObject("wrong")));
    install("two", scene("b", reference("", "c", "<sx>2</sx>")) + scene("c", emitterObject("right")));
    ProbeEffect* e = apply("one", "a");
    EXPECT_EQ(childNames(*e), std::vector<std::string>{"right"});
    EXPECT_FLOAT_EQ(e->scaleX, 2.0f);
    EXPECT_EQ(e->definitionFile, "");
    EXPECT_EQ(e->definitionScene, "c");
    EXPECT_EQ(currentDataFileName(), "one.keld");
    // Reading a record on its own leaves the current file as it was too.
    EffectDefinition record;
    parseEffectDefinition(record, sceneNode("one", "a"));
    EXPECT_TRUE(record.sceneFound);
    EXPECT_EQ(currentDataFileName(), "one.keld");
}

TEST_F(ReferenceChain, ReplacedCurrentFileStaysCurrent) {
    install("fx", scene("old", emitterObject("a")));
    loadDataFile("fx");
    install("fx", scene("new", emitterObject("b")));
    // Reading the current file reads the new text (never the freed tree).
    EXPECT_EQ(findDataFileScene("old"), nullptr);
    const Data* node = findDataFileScene("new");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(currentDataFileVersion(), 3);
    EXPECT_FALSE(installDataFile("fx", "<keld><unclosed></keld>"));
    EXPECT_EQ(findDataFileScene("new"), node);
    clearDataFiles();
    EXPECT_EQ(currentDataFile(), nullptr);
    EXPECT_EQ(loadDataFile("fx"), nullptr);
}

}  // namespace
