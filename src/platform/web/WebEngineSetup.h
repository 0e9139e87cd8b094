#pragma once

/// Settings the browser engine reads once, at start-up: call before the application object is
/// made. Turns Chromium's sandbox off when the process runs as root (it refuses to start there
/// otherwise) and asks for shared OpenGL contexts, as the engine requires.
void prepareWebEngine();
