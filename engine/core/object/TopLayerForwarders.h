#pragma once
// Engine-wide helpers that reach the application's top layer: alerts,
// confirmations, prompts, notifications and windows. The UI installs its top
// layer through setTopLayerInterface; while none is installed (or the
// installed one has died) every helper does nothing and answers null or false.
// Game thread only.

#include <string>

#include "engine/core/object/Functor.h"

namespace keld {

class Object;

// What the top layer offers the helpers below. Windows and message boxes are
// handed back as objects; the UI knows their classes. Mode -1 is the layer's
// default opening mode.
class ITopLayer {
public:
    virtual ~ITopLayer() = default;

    // An alert window with the text (an alert already shown is reused).
    virtual Object* showAlert(const std::string& text, int mode) = 0;
    // The alert with the localised text of the label.
    virtual Object* showAlertLabel(int labelId, int mode) = 0;
    // A yes/no window whose "yes" answer calls the functor.
    virtual Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) = 0;
    // The alert of a prompt key, with the text stored under the key; null when
    // nothing is stored under it.
    virtual Object* showPrompt(const std::string& key, int mode) = 0;
    // As showPrompt, as a yes/no window whose "yes" answer calls the functor.
    virtual Object* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirm, int mode) = 0;
    // Stores the text shown by the prompt of the key, replacing an earlier one.
    virtual void setConfirmMessage(const std::string& key, const std::string& text) = 0;
    // A timed message box; the kind selects its look and sound (-1 the default).
    virtual Object* showMessage(const std::string& text, int kind, float seconds) = 0;
    // Closes the message box showing exactly the text; false when there is none.
    virtual bool hideMessage(const std::string& text) = 0;
    // Fades out every message box (a negative duration is the layer's default).
    virtual void hideMessages(float seconds) = 0;
    // Closes the window of that name; false when there is none.
    virtual bool closeWindowNamed(const std::string& name) = 0;
    // Closes every open window of the scene's 2D layer, then of the top layer.
    virtual void closeAllWindows() = 0;
    // True while a layer is in a transition or a blocking window is open.
    virtual bool isUiBusy() const = 0;
    // The layer's window of that name, or null.
    virtual Object* windowNamed(const std::string& name) { return nullptr; }
    // Raises (lowers) the layer's silent-window count: windows opened while it
    // is above 0 play no open sound.
    virtual void muteWindowSounds() {}
    virtual void unmuteWindowSounds() {}
};

// Installs the top layer (null removes it); the caller keeps ownership. A
// layer that is also a ReferenceObject is forgotten when it dies.
void setTopLayerInterface(ITopLayer* layer);
ITopLayer* topLayerInterface();

// An empty text shows nothing (null).
Object* showAlert(const std::string& text, int mode = -1);
Object* showAlertLabel(int labelId, int mode = -1);
Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode = -1);
Object* showPrompt(const std::string& key, int mode = -1);
Object* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirm, int mode = -1);
void setConfirmMessage(const std::string& key, const std::string& text);
Object* showNotification(const std::string& text, int kind, float seconds);
bool hideNotification(const std::string& text);
void hideNotifications(float seconds = -1.0f);
bool closeWindowNamed(const std::string& name);
void closeAllWindows();
bool isUiBusy();
Object* topLayerWindowNamed(const std::string& name);
void muteTopLayerWindowSounds();
void unmuteTopLayerWindowSounds();

}  // namespace keld
