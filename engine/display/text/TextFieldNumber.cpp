// Text fields that count: the "animNum" value runs on the global animator
// and the text shows it with the "animFormat" format at the start and at
// the end, never in between; a typing sound may run alongside.
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/display/DisplaySound.h"
#include "engine/display/text/TextField.h"

namespace keld {

namespace {

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isFloatConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
}

}  // namespace

bool TextField::isNumberFormat(std::string_view format) {
    // The format reaches printf with one double: anything else it might
    // read is undefined.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && isFlag(format[i])) ++i;
        while (i < format.size() && isDigit(format[i])) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && isDigit(format[i])) ++i;
        }
        // "l" changes nothing for a double.
        if (i < format.size() && format[i] == 'l') ++i;
        if (i >= format.size() || !isFloatConversion(format[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

void TextField::showAnimatedNumber() {
    const float value = getFloatProperty("animNum");
    const std::string format = getStringProperty("animFormat");
    if (format.empty()) {
        assignText(floatToString(value));
    } else if (isNumberFormat(format)) {
        assignText(formatFloat(format.c_str(), value));
    } else {
        KELD_LOG_ERROR("number format \"%s\" needs exactly one floating conversion", format.c_str());
        assignText(floatToString(value));
    }
}

void TextField::animateNumber(int easing, const std::string& format, bool immediate, float start, float end,
                              float duration, float delay) {
    // The animation writes the member behind "animNum": it must be bound.
    const Property* number = findProperty("animNum");
    if ((!number || !number->isBound()) && !bindFloat("animNum", &animNum, start)) {
        KELD_LOG_ERROR("\"animNum\" of %s is taken by a property of another type", toString().c_str());
        return;
    }
    addFloatProperty("animNum", start, true);
    addStringProperty("animFormat", format, true);
    if (immediate) showAnimatedNumber();

    auto* animation = AnimationTemplated<FloatValue>::allocate(this, &animNum);
    const SpecificFunctor show(this, &TextField::showAnimatedNumber);
    animation->addEventListener(Animation::EVENT_CYCLE_END, show);
    animation->addEventListener(Animation::EVENT_FINISHED, show);
    globalAnimator().addAnimation(animation, easing, immediate ? 1 : 0, duration, end, delay);

    if (typingSound.fileName.empty()) return;
    DelayObject& delays = globalDelayObject();
    typingCallsScheduled = true;
    const SpecificFunctor startSound(this, &TextField::startTypingSound);
    const SpecificFunctor stopSound(this, &TextField::stopTypingSound);
    delays.cancelDelayedCall(startSound);
    delays.cancelDelayedCall(stopSound);
    if (delay <= 0.0f) {
        startTypingSound();
    } else {
        stopTypingSound();
        delays.delayCall(startSound, nullptr, delay);
    }
    if (typingSound.loop && (duration > 0.0f || delay > 0.0f)) delays.delayCall(stopSound, nullptr, delay + duration);
}

void TextField::animateNumberFromText(int easing, const std::string& format, bool immediate, float end,
                                      float duration, float delay) {
    animateNumber(easing, format, immediate, toFloat(text), end, duration, delay);
}

void TextField::startTypingSound() {
    // A held sound the sound system has deleted meanwhile reads as none.
    if (typingSoundInstance) return;
    Sound* sound = playSoundDefinition(typingSound);
    // Only a looping sound is held (kept alive until stopped); a one-shot
    // sound belongs to the sound system, which frees it when it ends.
    if (!sound || !typingSound.loop) return;
    keepSoundAlive(sound);
    typingSoundInstance.reset(sound);
}

void TextField::stopTypingSound() {
    if (typingCallsScheduled) {
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &TextField::startTypingSound));
    }
    Sound* sound = typingSoundInstance.get();
    typingSoundInstance.reset();
    if (!sound) return;
    allowSoundAutoFree(sound);
    stopSound(sound);
}

void TextField::releaseAnimationSide() {
    if (typewriterListening) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                          SpecificFunctor(this, &TextField::updateTypewriter));
        typewriterListening = false;
    }
    if (typingCallsScheduled) globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &TextField::stopTypingSound));
    stopTypingSound();
}

}  // namespace keld
