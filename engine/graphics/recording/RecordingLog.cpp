#include "engine/graphics/recording/RecordingLog.h"

#include <algorithm>

namespace keld {

namespace {

struct OpText {
    const char* name;
    const char* args[6];
};

// One row per RecOp, in its order.
constexpr OpText kOps[] = {
    {"factory.buffer", {"id", "usage"}},
    {"factory.indexBuffer", {"id", "usage"}},
    {"factory.uniformBuffer", {"id", "usage"}},
    {"factory.texture", {"id"}},
    {"factory.textureSet", {"id"}},
    {"factory.framebuffer", {"id", "kind"}},
    {"factory.renderable", {"id"}},
    {"factory.shader", {"id", "family", "builtin"}},
    {"factory.linker", {"type"}},
    {"buffer.upload", {"id", "size"}},
    {"buffer.map", {"id", "size"}},
    {"buffer.unmap", {"id"}},
    {"buffer.delete", {"id"}},
    {"indexBuffer.upload", {"id", "size"}},
    {"indexBuffer.map", {"id", "size"}},
    {"indexBuffer.unmap", {"id"}},
    {"indexBuffer.release", {"id"}},
    {"indexBuffer.delete", {"id"}},
    {"uniform.setData", {"id", "size", "entry"}},
    {"uniform.map", {"id", "size", "entry"}},
    {"uniform.unmap", {"id"}},
    {"uniform.bind", {"id", "block", "shader", "offset"}},
    {"uniform.ringSize", {"id", "count"}},
    {"uniform.advance", {"id", "entry"}},
    {"uniform.delete", {"id"}},
    {"texture.setupFormat", {"id", "format", "width", "height", "levels", "kind"}},
    {"texture.upload", {"id", "level", "face", "layer", "bytes"}},
    {"texture.allocate", {"id", "width", "height"}},
    {"texture.wrap", {"id", "mode"}},
    {"texture.filter", {"id", "mode"}},
    {"texture.compare", {"id"}},
    {"texture.screenStorage", {"id"}},
    {"texture.release", {"id"}},
    {"texture.delete", {"id"}},
    {"framebuffer.attach", {"id"}},
    {"framebuffer.detach", {"id"}},
    {"framebuffer.beginPass", {"id", "keepDepth"}},
    {"framebuffer.delete", {"id"}},
    {"framebuffer.resolve", {"id", "attachment", "target"}},
    {"framebuffer.readback", {"id", "attachment", "x", "y", "width", "height"}},
    {"renderable.applyState", {"id", "word", "variant", "shader"}},
    {"renderable.bindVertexBuffer", {"id", "attribute", "buffer", "offset"}},
    {"renderable.drawArrays", {"id", "mode", "count", "instances"}},
    {"renderable.drawIndexed", {"id", "mode", "count", "indexBuffer", "offset", "instances"}},
    {"renderable.delete", {"id"}},
    {"shader.build", {"id", "linked"}},
    {"shader.warmUp", {"id"}},
    {"shader.pipelines", {"id", "count"}},
    {"shader.delete", {"id"}},
    {"linker.setValue", {"uniform", "bytes"}},
    {"driver.create", {"api", "version"}},
    {"driver.initDevice", {}},
    {"driver.beginFrame", {}},
    {"driver.beginCommands", {}},
    {"driver.endFrame", {}},
    {"driver.viewport", {"x", "y", "width", "height"}},
    {"driver.scissor", {"x", "y", "width", "height"}},
    {"driver.depthRange", {"nearMilli", "farMilli"}},
    {"driver.bindTexture", {"unit", "texture"}},
    {"driver.lineWidth", {"width"}},
    {"driver.releaseDeviceResources", {}},
    {"driver.drawCommand", {"a", "b"}},
    {"driver.readPixels", {"texture"}},
    {"driver.finishPass", {}},
    {"driver.delete", {}},
};
static_assert(sizeof(kOps) / sizeof(kOps[0]) == size_t(RecOp::Count));

}  // namespace

RecordingLog::RecordingLog(size_t capacity) : entries_(capacity) {}

void RecordingLog::add(RecOp op, std::initializer_list<int64_t> args) {
    const size_t slot = next_.fetch_add(1, std::memory_order_relaxed);
    if (slot >= entries_.size()) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    RecEntry& e = entries_[slot];
    e.op = op;
    e.argc = uint8_t(std::min<size_t>(args.size(), 6));
    size_t i = 0;
    for (int64_t a : args) {
        if (i >= 6) break;
        e.args[i++] = a;
    }
}

void RecordingLog::clear() {
    next_.store(0);
    dropped_.store(0);
}

size_t RecordingLog::size() const { return std::min(next_.load(), entries_.size()); }

const char* RecordingLog::opName(RecOp op) {
    return op < RecOp::Count ? kOps[size_t(op)].name : "?";
}

std::string RecordingLog::text(size_t i) const {
    const RecEntry& e = entries_[i];
    std::string line = opName(e.op);
    const OpText& names = kOps[size_t(e.op)];
    for (int a = 0; a < e.argc; ++a) {
        line += ' ';
        line += names.args[a] ? names.args[a] : "arg";
        line += '=';
        line += std::to_string(e.args[a]);
    }
    return line;
}

std::vector<std::string> RecordingLog::lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < size(); ++i) {
        std::string line = text(i);
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(std::move(line));
    }
    return out;
}

size_t RecordingLog::count(RecOp op) const {
    size_t n = 0;
    for (size_t i = 0; i < size(); ++i) n += entries_[i].op == op ? 1 : 0;
    return n;
}

RecordingLog& recordingLog() {
    static auto* log = new RecordingLog();
    return *log;
}

}  // namespace keld
