// Random bytes as an input script: parsing never crashes or reads out of
// bounds; a script it takes holds only steps in range, in frame order, with
// pad steps while the pad is attached; its steps written back as lines read
// the same; the text events' pieces cover each text within their size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/InputScript.h"
#include "platform/linux/InputScriptFeeder.h"
#include "fuzz/FuzzTarget.h"

namespace {

using keld::linux_platform::InputScript;
using keld::linux_platform::InputScriptFeeder;
using keld::linux_platform::InputScriptStep;
using Kind = InputScriptStep::Kind;

void scriptCheck(bool holds) {
    if (!holds) std::abort();
}

void checkSteps(const InputScript& script) {
    bool attached = false;
    int frame = 0;
    for (const InputScriptStep& s : script.steps()) {
        scriptCheck(s.frame >= frame && s.frame <= InputScript::kMaxFrame);
        frame = s.frame;
        switch (s.kind) {
            case Kind::Click: scriptCheck(s.x >= 0 && s.y >= 0 && s.x <= InputScript::kMaxPoint && s.y <= InputScript::kMaxPoint); break;
            case Kind::Text: {
                scriptCheck(!s.text.empty() && s.text.size() <= InputScript::kMaxLineBytes);
                size_t covered = 0;
                while (covered < s.text.size()) {
                    const size_t piece = InputScriptFeeder::textPieceLength(s.text, covered);
                    scriptCheck(piece > 0 && piece <= InputScriptFeeder::kTextBytesPerEvent);
                    covered += piece;
                }
                scriptCheck(covered == s.text.size());
                break;
            }
            case Kind::PadAttach: scriptCheck(!attached); attached = true; break;
            case Kind::PadDetach: scriptCheck(attached); attached = false; break;
            case Kind::PadButton: scriptCheck(attached); break;
            case Kind::PadAxis: scriptCheck(attached && std::isfinite(s.value) && s.value >= -1.0f && s.value <= 1.0f); break;
            case Kind::Screenshot: scriptCheck(InputScript::isScreenshotName(s.text)); break;
            default: break;
        }
    }
}

}  // namespace

KELD_FUZZ_TARGET(input_script)(const uint8_t* data, size_t size) {
    InputScript script;
    std::string error;
    if (!script.parse(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
        scriptCheck(script.empty() && error.rfind("line ", 0) == 0);
        return 0;
    }
    checkSteps(script);
    std::string lines;
    for (const InputScriptStep& s : script.steps()) lines += InputScript::describe(s) + "\n";
    InputScript again;
    scriptCheck(again.parse(lines, error));
    scriptCheck(again.steps().size() == script.steps().size());
    for (size_t i = 0; i < script.steps().size(); ++i) {
        const InputScriptStep& a = script.steps()[i];
        const InputScriptStep& b = again.steps()[i];
        scriptCheck(a.kind == b.kind && a.frame == b.frame && a.code == b.code && a.down == b.down && a.x == b.x &&
              a.y == b.y && a.text == b.text && std::fabs(a.value - b.value) < 1e-5f);
    }
    return 0;
}
