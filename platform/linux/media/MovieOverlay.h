#pragma once
// The movie over the game: a display object on the application's top layer
// while a movie shows, the background colour over the whole stage and the
// latest picture placed by the scaling mode (2: aspect fill), both faded
// with the movie. Its texture is updated on the game thread. With the touch
// overlay on (movieTouchOverlay) it takes the pointer while it shows: a
// press, a move and a release go to the movie's touch handling; off, the
// touch view has no size and the pointer passes by. Escape or a pad's A
// skip the movie either way.

#include <cstdint>

#include "engine/display/DisplayObject.h"
#include "platform/linux/media/MoviePlayback.h"

namespace keld {
class Sprite;
}

namespace keld::linux_platform {

// Where a picture of pw x ph lands on a stage of sw x sh by scaling mode:
// 0 its own size, 1 aspect fit, 2 aspect fill, 3 the whole stage; centred.
struct MovieBox {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};
MovieBox movieBoxFor(int scalingMode, float pictureWidth, float pictureHeight, float stageWidth, float stageHeight);

class MovieOverlay : public DisplayObject {
public:
    static constexpr const char* kTextureName = "movie_picture";

    MovieOverlay();
    ~MovieOverlay() override;

    // Game thread: follows the movie module on a stage of that size.
    void sync(float stageWidth, float stageHeight);
    // Takes the pointer, Escape and a pad's A; false (consumed) for them.
    bool dispatchInput(InputEvent& event) override;

    Sprite* background() const { return background_; }
    Sprite* picture() const { return picture_; }
    bool hasPicture() const { return serial_ != 0; }

private:
    Sprite* background_ = nullptr;
    Sprite* picture_ = nullptr;
    uint64_t serial_ = 0;
    MovieBox box_;
    MoviePicture shown_;
};

// The movie row's game-thread work, on every UPDATE: puts the overlay on the
// current application's top layer while a movie shows and takes it off
// after. Installed and removed with the movie module.
void updateMovieOverlay();
MovieOverlay* currentMovieOverlay();

}  // namespace keld::linux_platform
