#pragma once
// Ids of the process-wide event bus (0 to 50). Ids without a name here have
// no sender or listener in the program.

namespace keld {

struct GlobalEventIds {
    // Start-up, in order.
    static constexpr int PRE_BOOT_UP = 0;
    static constexpr int INITIALIZE_INTERFACES = 1;
    static constexpr int TEST_INTERFACES = 2;
    static constexpr int INITIALIZE_STATICS = 3;
    static constexpr int APPLICATION_CREATED = 4;
    static constexpr int APP_CONFIG_LOADED = 5;
    // Shut-down: the application's destructor, before and after the scene goes.
    static constexpr int APPLICATION_DESTROYING = 6;
    static constexpr int APPLICATION_DESTROYED = 7;
    static constexpr int RELEASE_RESOURCES = 8;
    static constexpr int UNLOAD_TEXTURES = 9;
    static constexpr int RELEASE_SHADERS = 10;
    static constexpr int QUIT = 11;
    // Main thread, every timer tick; these two have a lock of their own.
    static constexpr int MAIN_THREAD_TIMER = 12;
    static constexpr int MAIN_THREAD_UPDATE = 13;
    // Frame phases on the game thread.
    static constexpr int INPUT_BEGIN = 16;
    static constexpr int INPUT_END = 17;
    static constexpr int FRAME = 18;
    static constexpr int UPDATE = 19;
    static constexpr int UPDATE_ANIMATIONS = 20;
    static constexpr int UPDATE_LATE = 21;
    // Followed by AFTER_UPDATE_SCENE and then the queued ids.
    static constexpr int UPDATE_SCENE = 22;
    static constexpr int AFTER_UPDATE_SCENE = 23;
    static constexpr int POST_UPDATE = 24;
    static constexpr int UPDATE_END = 25;
    static constexpr int DRAW_BEGIN = 26;
    static constexpr int DRAW_END = 27;
    // Operating system and device.
    static constexpr int SUSPEND = 30;
    static constexpr int RESUME = 31;
    static constexpr int SCREEN_RESIZED = 32;
    static constexpr int MONITORS_CHANGED = 34;
    static constexpr int INPUT_DEVICE_CHANGED = 36;
    // Localisation.
    static constexpr int LOCALIZATION_INIT = 38;
    static constexpr int LANGUAGE_CHANGED = 43;
    static constexpr int LANGUAGE_CHANGED_LATE = 44;
    static constexpr int LANGUAGE_FONTS_CHANGED = 45;
    static constexpr int LANGUAGE_FONTS_CHANGED_LATE = 46;
    // GPU objects let go of and re-created.
    static constexpr int RELEASE_GPU_RESOURCES = 39;
    static constexpr int RESTORE_GPU_RESOURCES = 41;
    static constexpr int BACK_REQUESTED = 47;
    static constexpr int BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE = 49;
    static constexpr int THREAD_FINISHED = 50;

    static constexpr int FIRST = 0;
    static constexpr int LAST = 50;
};

// The start-up ids are also known without the class name.
inline constexpr int INITIALIZE_INTERFACES = GlobalEventIds::INITIALIZE_INTERFACES;
inline constexpr int TEST_INTERFACES = GlobalEventIds::TEST_INTERFACES;
inline constexpr int INITIALIZE_STATICS = GlobalEventIds::INITIALIZE_STATICS;
inline constexpr int BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE =
    GlobalEventIds::BROADCAST_CREATE_AND_SET_APPLICATION_BOOTUP_INTERFACE;

}  // namespace keld
