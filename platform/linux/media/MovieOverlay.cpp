#include "platform/linux/media/MovieOverlay.h"

#include <algorithm>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/app/Device.h"
#include "engine/files/ImageContainer.h"
#include "platform/linux/media/Movie.h"

namespace keld::linux_platform {

MovieBox movieBoxFor(int scalingMode, float pictureWidth, float pictureHeight, float stageWidth, float stageHeight) {
    MovieBox box;
    if (pictureWidth <= 0.0f || pictureHeight <= 0.0f) return box;
    float scaleX = 1.0f, scaleY = 1.0f;
    switch (scalingMode) {
    case 1:
        scaleX = scaleY = std::min(stageWidth / pictureWidth, stageHeight / pictureHeight);
        break;
    case 2:
        scaleX = scaleY = std::max(stageWidth / pictureWidth, stageHeight / pictureHeight);
        break;
    case 3:
        scaleX = stageWidth / pictureWidth;
        scaleY = stageHeight / pictureHeight;
        break;
    default:
        break;
    }
    box.width = pictureWidth * scaleX;
    box.height = pictureHeight * scaleY;
    box.x = (stageWidth - box.width) * 0.5f;
    box.y = (stageHeight - box.height) * 0.5f;
    return box;
}

MovieOverlay::MovieOverlay() {
    background_ = new Sprite();
    background_->setUntextured(true);
    addChild(background_);
    picture_ = new Sprite();
    picture_->hide();
    addChild(picture_);
}

MovieOverlay::~MovieOverlay() {
    // The picture's pixels go with the overlay.
    TextureData::dropPersistence(kTextureName);
}

void MovieOverlay::sync(float stageWidth, float stageHeight) {
    const MovieFrame frame = movieFrame();
    background_->setTexture(std::string(), stageWidth, stageHeight);
    background_->setUntextured(true);
    background_->setColor(frame.backgroundColor[0], frame.backgroundColor[1], frame.backgroundColor[2], frame.alpha);
    bool placed = false;
    if (takeMoviePicture(serial_, shown_)) {
        // The pixels replace the texture's; kept loaded while sprites come
        // and go (persistent), so it is never looked for as a file.
        if (TextureData* texture = TextureData::find(kTextureName)) texture->unload();
        TextureData::loadWithOptions(kTextureName, shown_.rgba.data(), int64_t(shown_.rgba.size()),
                                     kPixelFormatRgba8888, shown_.width, shown_.height);
        picture_->show();
        placed = true;
    }
    if (!hasPicture()) return;
    const MovieBox box = movieBoxFor(frame.scalingMode, float(shown_.width), float(shown_.height), stageWidth, stageHeight);
    if (placed || box.width != box_.width || box.height != box_.height) {
        picture_->setTexture(kTextureName, box.width, box.height);
        box_ = box;
    }
    picture_->setPosition(box.x, box.y, 0.0f);
    picture_->alpha = frame.alpha;
    picture_->invalidateAnimated(AnimatedProperty::Alpha);
}

bool MovieOverlay::dispatchInput(InputEvent& event) {
    if (event.device == kInputDeviceKeyboard) {
        if (event.index != kKeyEscape) return true;
        if (event.type == kInputKeyDown) movieSkip();
        return false;
    }
    if (event.device == kInputDeviceGamePad) {
        if (event.index != kPadA) return true;
        if (event.type == kInputPadButtonDown) movieSkip();
        return false;
    }
    if (event.device != kInputDeviceTouch && event.device != kInputDevicePointer) return true;
    // Without the touch overlay the movie's touch view has no size: the
    // pointer passes to what lies beneath.
    if (!movieTouchOverlay) return true;
    switch (event.type) {
    case kInputPress: movieTouchBegan(event.x, event.y); break;
    case kInputDrag: movieTouchMoved(event.x, event.y); break;
    case kInputRelease:
    case kInputTap: movieTouchEnded(event.x, event.y); break;
    default: break;
    }
    return false;
}

namespace {

TypedReference<MovieOverlay>& overlayReference() {
    static auto* held = new TypedReference<MovieOverlay>();
    return *held;
}

}  // namespace

MovieOverlay* currentMovieOverlay() { return overlayReference().get(); }

void updateMovieOverlay() {
    KeldApplication* application = KeldApplication::current();
    auto* layer = application ? dynamic_cast<Layer2D*>(application->topLayer()) : nullptr;
    MovieOverlay* overlay = overlayReference().get();
    if (!layer || !movieFrame().shown) {
        if (overlay) {
            overlayReference() = nullptr;
            overlay->removeFromParent();
            overlay->destroy(true);
        }
        return;
    }
    if (!overlay || overlay->parent != layer) {
        if (overlay) {
            overlay->removeFromParent();
            overlay->destroy(true);
        }
        overlay = new MovieOverlay();
        overlayReference() = overlay;
        layer->addChild(overlay);
    }
    overlay->sync(stageWidth(), stageHeight());
}

}  // namespace keld::linux_platform
