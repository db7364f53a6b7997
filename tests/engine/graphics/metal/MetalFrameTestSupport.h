#pragma once
// The Metal back end on the fake with a view (startMetalGraphics), and frame
// steps of the driver for the frame tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/GlslTestSupport.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"
#include "engine/graphics/metal/recording/MetalGraphics.h"
#include "engine/graphics/metal/recording/RecordingMetalCommands.h"
#include "engine/graphics/metal/view/MetalView.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld::test {

class MetalFrame {
public:
    explicit MetalFrame(int width = 64, int height = 64) : metal(RecordingMetal::make()) {
        shaderLibraryBundle();
        startMetalGraphics(*metal, width, height);
    }
    ~MetalFrame() {
        metal->letCompletionsRun();
        metal->waitForCompletions();
        KdShader::deleteAllShaders();
        stopMetalGraphics();
    }
    MetalFrame(const MetalFrame&) = delete;
    MetalFrame& operator=(const MetalFrame&) = delete;

    GraphicsDriver_Mtl& driver() const { return *GraphicsDriver_Mtl::instance(); }
    RecordingMetalLayer& layer() const { return static_cast<RecordingMetalLayer&>(*metalGraphicsView()->layer()); }
    KdFramebuffer_Mtl& screen() const { return static_cast<KdFramebuffer_Mtl&>(*driver().currentScreenFramebuffer()); }
    RecordingMetalRenderEncoder& encoder() const {
        return metal->lastQueue()->lastCommandBuffer()->renderEncoder();
    }
    void begin() {
        driver().beginFrame();
        driver().beginCommands();
    }
    void end() { driver().endFrame(); }
    // The log since the last clear, the lines starting with any prefix.
    std::vector<std::string> calls(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : metal->log()) {
            for (const char* p : prefixes) {
                if (line.rfind(p, 0) == 0) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }

    MtlRef<RecordingMetal> metal;
};

inline std::vector<std::string> names(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(l.substr(0, l.find('(')));
    return out;
}

}  // namespace keld::test
