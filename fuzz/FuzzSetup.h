#pragma once

#include "platform/Defaults.h"
#include "platform/Log.h"

/// Keeps a fuzz run away from the user's files: an in-memory defaults store for the log's
/// verbosity, and no log file or standard-error output.
inline void quietFuzzEnvironment()
{
    static const bool done = [] {
        static Defaults defaults;
        Log::setDefaults(&defaults);
        Log::setFilePath(QString());
        Log::setStandardErrorEnabled(false);
        return true;
    }();
    (void)done;
}
