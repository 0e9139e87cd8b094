#pragma once

/// The scan's progress on the application's taskbar entry, for desktops that show one (the
/// LauncherEntry signal on the session bus). Without a session bus nothing happens.
namespace TaskbarProgress {

/// `fraction` 0..1 shows the bar; below 0 hides it.
void show(double fraction);

}
