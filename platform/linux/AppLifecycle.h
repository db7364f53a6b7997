#pragma once
// The application's launch, background and foreground steps on this machine,
// run by the plug-ins: launch once the platform's services are installed
// (APPLICATION_CREATED), background when the window is minimised (headless: a
// suspend), foreground when it is restored, before the resume interrupt.

namespace keld::linux_platform {

// The start-up ad rule, the notification the program was started for (the
// latest that fell due while it was not running) and the badge.
void runLaunchSteps();
// The badge.
void runBackgroundSteps();
// The cloud's transfer check (on the game thread: it may open a window), the
// ads' return, the badge, the renewed registration, the notification
// delivered while away (the player opening it) and the sound context when
// the sound was interrupted.
void runForegroundSteps();

// Nothing on this machine interrupts the sound; a platform service that does
// counts it here so the next foreground resumes the sound context.
void noteSoundInterrupted();
int soundInterruptionCount();

}  // namespace keld::linux_platform
