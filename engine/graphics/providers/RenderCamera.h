#pragma once
// The camera fields the renderer reads. The scene's camera derives from it;
// each frame the cameras that take part register for the frame and get a
// slot, which picks their entries of the camera block. The renderer keeps the
// frame's list and empties it at the end of every final render.

#include <cstdint>

namespace keld {

struct RenderCamera {
    RenderCamera();
    virtual ~RenderCamera();

    // Column-major 4 x 4.
    float viewProjection[16];
    float projection[16];
    float position[3] = {0.0f, 0.0f, 0.0f};
    // The rows of the view rotation: axis X, axis Y, axis Z.
    float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float nearClip = 1.0f;
    float farClip = 1000.0f;
    // Half the width and height of the view at unit distance (the tangents
    // of the half angles): the view spans -viewScale to +viewScale.
    float viewScale[2] = {1.0f, 1.0f};
    // Slot in this frame's camera list; -1 while it has none.
    int16_t frameSlot = -1;

    // The negated forward row (minus axis Z), read as stored.
    void forwardVector(float out[3]) const;
};

// Appends the camera to the frame's list and gives it the next slot, unless
// it has one already. Null is ignored.
void registerCameraForFrame(RenderCamera* camera);
// Every listed camera back to slot -1, and the list emptied.
void clearCameraFrameList();
int frameCameraCount();
RenderCamera* frameCamera(int slot);

}  // namespace keld
